#include "client/chat/DesktopTrayLink.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/social/OwnPresence.h"
#include "client/chat/social/PresencePreferenceStore.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"
#include "client/desktop/DesktopBridge.h"

#include <QTimer>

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
    // Signed out, the menu offers neither; a choice that arrives then was
    // made before the menu caught up, and the next sync puts its mark back.
    core::LogoutSequence& logout = services.logout;
    core::SessionStore& session = services.session;
    connect(&services.desktop, &desktop::DesktopBridge::trayLogoutRequested, this,
            [&logout, &session] {
                if (session.isAuthenticated())
                    core::fireAndForget(logout.logout(), lcChat, "[app] signing out from the tray");
            });
    OwnPresence& presence = services.presence;
    connect(&services.desktop, &desktop::DesktopBridge::trayPresenceChosen, this,
            [&presence, &session](const QString& status) {
                if (session.isAuthenticated())
                    presence.choose(status);
            });
    // The host builds its tray after the client's context: the first state
    // goes once the event loop runs.
    QTimer::singleShot(0, this, &DesktopTrayLink::sync);
}

void DesktopTrayLink::sync() {
    core::fireAndForget(
        m_services.desktop.syncTrayMenuState(m_services.session.isAuthenticated(),
                                             m_services.preference.preferenceName()),
        lcChat, "[app] tray menu sync failed");
}

} // namespace parlevo::chat
