#pragma once

#include "client/desktop/DesktopHost.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace parlevo::desktop {

// The client's only door to the desktop host. Without a host (tests, a
// client embedded elsewhere) every call behaves as the client does outside
// the desktop application: window calls do nothing, commands fail or are
// skipped as each wrapper says.
class DesktopBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDesktopRuntime READ isDesktopRuntime CONSTANT)
    Q_PROPERTY(bool windowMaximized READ windowMaximized NOTIFY windowMaximizedChanged)

public:
    explicit DesktopBridge(DesktopHost* host, QObject* parent = nullptr);

    // Makes this instance the `DesktopBridge` singleton of Parlevo.Desktop.
    void registerForQml();

    bool isDesktopRuntime() const { return m_host != nullptr; }
    bool windowMaximized() const { return m_windowMaximized; }

    // Outside the host: fails with HostCommandError.
    QCoro::Task<QJsonValue> invoke(QString command, QJsonObject arguments);

    // Opens an http(s) link in the default browser; HostCommandError with
    // the text the user sees otherwise.
    QCoro::Task<> openExternalUrl(QString url);

    // Tray state; a no-op until the host has a tray.
    QCoro::Task<> syncTrayMenuState(bool isAuthenticated, QString presencePreference);

    QStringList launchUrls() const;

    Q_INVOKABLE void minimizeWindow();
    Q_INVOKABLE void toggleMaximizeWindow();
    Q_INVOKABLE void startWindowDrag();
    Q_INVOKABLE void closeWindow();
    // Unminimise, show, focus, ask for attention, each failure ignored.
    Q_INVOKABLE void bringToFront();

signals:
    void deepLinksReceived(const QStringList& urls);
    void windowMaximizedChanged();

private:
    void readMaximized();

    QPointer<DesktopHost> m_host;
    bool m_windowMaximized = false;
};

} // namespace parlevo::desktop
