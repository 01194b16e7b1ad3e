#include "host/Tray.h"

#include "host/MainWindow.h"

#include <QCoreApplication>
#include <QIcon>
#include <QWindow>

namespace parlevo::host {

Tray::Tray(const QIcon& icon, const QString& toolTip, QObject* parent)
    : QObject(parent) {
    m_icon.setIcon(icon);
    m_icon.setToolTip(toolTip);
    m_icon.setContextMenu(m_menu.menu());
    connect(&m_icon, &QSystemTrayIcon::activated, this, &Tray::handleActivation);
    connect(&m_menu, &TrayMenu::showRequested, this, &showMainWindow);
    // No sign-out and no word to the client: the session stays stored for
    // the next start.
    connect(&m_menu, &TrayMenu::quitRequested, this, [] { QCoreApplication::exit(0); });
    m_icon.show();
}

bool Tray::isHostAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::handleActivation(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger) {
        return;
    }
    QWindow* window = findWindow(kMainWindowLabel);
    if (window == nullptr) {
        return;
    }
    // Qt calls a minimised window visible; for the user it is out of sight,
    // so the click brings it back rather than hiding it.
    if (window->isVisible() && !(window->windowStates() & Qt::WindowMinimized)) {
        window->hide();
    } else {
        showMainWindow();
    }
}

} // namespace parlevo::host
