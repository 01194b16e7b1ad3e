#include "host/MainWindow.h"

#include "host/SecretInputAccessible.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>

namespace parlevo::host {

// The view gets no parent window, so the destructor has to delete it.
MainWindow::MainWindow(QQmlEngine& engine, const QString& title, const QUrl& content)
    : m_view(new QQuickView(&engine, nullptr)) {
    m_view->setObjectName(kMainWindowLabel);
    m_view->setTitle(title);
    m_view->setFlags(Qt::Window | Qt::FramelessWindowHint);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setMinimumSize(kMainWindowMinimumSize);
    m_view->resize(kMainWindowInitialSize);
    m_view->setColor(Qt::black);
    m_view->installEventFilter(this);
    // Installed before setSource(), which creates the page's items.
    installSecretInputAccessibility();
    m_view->setSource(content);
}

MainWindow::~MainWindow() {
    delete m_view;
}

void MainWindow::present(bool startHidden) {
    if (startHidden) {
        m_view->hide();
        return;
    }
    m_view->show();
    m_view->requestActivate();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Close) {
        if (m_canComeBack && !m_canComeBack()) {
            // A hidden window nothing can show again would leave the user a
            // process they cannot reach or end.
            QCoreApplication::exit(0);
            return false;
        }
        // Closing only hides: the client keeps its connection and voice room.
        event->ignore();
        m_view->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QWindow* findWindow(const QString& label) {
    // Hidden windows are listed too, which is how a closed main window is found again.
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (window->objectName() == label) {
            return window;
        }
    }
    return nullptr;
}

void showMainWindow() {
    QWindow* window = findWindow(kMainWindowLabel);
    if (window == nullptr) {
        return;
    }
    // Only the minimised bit is cleared, so that a maximised window keeps its state.
    if (window->windowStates() & Qt::WindowMinimized) {
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    }
    window->show();
    window->requestActivate();
}

} // namespace parlevo::host
