#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

class QQmlEngine;
class QQuickView;
class QWindow;

namespace parlevo::host {

inline const QString kMainWindowLabel = QStringLiteral("main");
inline constexpr QSize kMainWindowInitialSize{1280, 800};
inline constexpr QSize kMainWindowMinimumSize{900, 600};

// The single frameless main window showing the client's root page. A close
// request hides it and the process lives on, as long as something can bring
// the window back; otherwise the close ends the application.
class MainWindow : public QObject {
    Q_OBJECT
public:
    MainWindow(QQmlEngine& engine, const QString& title, const QUrl& content);
    ~MainWindow() override;

    QQuickView& view() { return *m_view; }

    // Visible and focused, unless the arguments ask to start hidden.
    void present(bool startHidden);

    // Asked at each close request: whether a hidden window could be brought
    // back. Without an answer, it always could.
    void setCanComeBack(std::function<bool()> canComeBack) {
        m_canComeBack = std::move(canComeBack);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQuickView* m_view;
    std::function<bool()> m_canComeBack;
};

// Finds the window with the given label among the application's windows.
QWindow* findWindow(const QString& label);

// Unminimise, show and focus the main window, in that order; a missing
// window does nothing.
void showMainWindow();

} // namespace parlevo::host
