#include "client/chat/DesktopTrayLink.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/social/OwnPresence.h"
#include "client/chat/social/PresencePreferenceStore.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"
#include "client/desktop/DesktopBridge.h"

namespace parlevo::chat {

DesktopTrayLink::DesktopTrayLink(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services) {
    if (!services.desktop.isDesktopRuntime())
        return;
    connect(&services.session, &core::SessionStore::isAuthenticatedChanged, this,
            &DesktopTrayLink::sync);
    connect(&services.preference, &PresencePreferenceStore::preferenceChanged, this,
            &DesktopTrayLink::sync);
    core::LogoutSequence& logout = services.logout;
    connect(&services.desktop, &desktop::DesktopBridge::trayLogoutRequested, this, [&logout] {
        core::fireAndForget(logout.logout(), lcChat, "[app] signing out from the tray");
    });
    connect(&services.desktop, &desktop::DesktopBridge::trayPresenceChosen, &services.presence,
            &OwnPresence::choose);
    sync();
}

void DesktopTrayLink::sync() {
    core::fireAndForget(
        m_services.desktop.syncTrayMenuState(m_services.session.isAuthenticated(),
                                             m_services.preference.preferenceName()),
        lcChat, "[app] tray menu sync failed");
}

} // namespace parlevo::chat
