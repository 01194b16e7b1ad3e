#pragma once

#include "host/TrayMenu.h"

#include <QObject>
#include <QSystemTrayIcon>

class QIcon;

namespace parlevo::host {

// The tray icon: the application's way back to its window once the window
// is hidden. A primary click shows or hides the main window; the other
// button opens the menu. It lives as long as the process.
class Tray : public QObject {
    Q_OBJECT

public:
    Tray(const QIcon& icon, const QString& toolTip, QObject* parent = nullptr);

    TrayMenu& menu() { return m_menu; }
    QSystemTrayIcon& icon() { return m_icon; }

    // Whether the desktop shows tray icons at this moment. Asked again each
    // time it matters: a tray host may start or stop while we run.
    static bool isHostAvailable();

private:
    void handleActivation(QSystemTrayIcon::ActivationReason reason);

    TrayMenu m_menu;
    QSystemTrayIcon m_icon;
};

} // namespace parlevo::host
