#pragma once

#include <QString>

#include <functional>

namespace parlevo::host {

class CommandRouter;
class TrayMenu;

inline const QString kTrayMenuSyncFailed = QStringLiteral("Tray menüsü güncellenemedi.");

// sync_tray_menu_state (isAuthenticated, presencePreference): the client's
// session and presence onto the tray menu that `menu` gives; it fails while
// there is no menu yet.
void registerTrayCommand(CommandRouter& router, std::function<TrayMenu*()> menu);

} // namespace parlevo::host
