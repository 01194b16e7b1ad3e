#include "client/chat/servers/ServerEventRouter.h"

#include "client/chat/ServerStore.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/session/SessionStore.h"

namespace parlevo::chat {

ServerEventRouter::ServerEventRouter(core::HubEventDispatcher& events, core::HubClient& hub,
                                     core::SessionStore& session, ServerStore& servers,
                                     QObject* parent)
    : QObject(parent) {
    using D = core::HubEventDispatcher;
    const auto presence = [&servers](const core::PresenceChange& change) {
        servers.updateMemberStatus(change.userId, change.status);
    };
    connect(&events, &D::presenceChanged, this, presence);
    connect(&events, &D::friendPresenceChanged, this, presence);
    connect(&events, &D::profileUpdated, this, [&servers](const core::ProfileChange& change) {
        servers.updateMemberProfile(change.userId, change.displayName, change.avatarUrl,
                                    change.username);
    });
    connect(&events, &D::memberTimeoutChanged, this,
            [&servers](const core::MemberTimeoutState& state) {
                servers.updateMemberTimeout(state.serverId, state.userId, state.timedOutUntil);
            });
    // The mute events speak of the signed-in user only.
    const auto me = [&session] {
        return session.user() ? session.user()->id : QString();
    };
    connect(&events, &D::serverMuteStateChanged, this,
            [&servers, me](const core::ServerMuteState& state) {
                if (const QString userId = me(); !userId.isEmpty())
                    servers.updateMemberMute(state.serverId, userId, state.isMuted);
            });
    connect(&events, &D::serverTextMuteStateChanged, this,
            [&servers, me](const core::ServerTextMuteState& state) {
                if (const QString userId = me(); !userId.isEmpty())
                    servers.updateMemberTextMute(state.serverId, userId, state.isTextMuted);
            });
    connect(&events, &D::serverLost, &servers, &ServerStore::removeServer);
    // The user's own entries follow the presence the hub publishes.
    connect(&hub, &core::HubClient::ownMemberStatus, this,
            [&servers](const QString& userId, const QString& status) {
                servers.updateMemberStatus(userId, core::presenceFromJson(status));
            });
}

} // namespace parlevo::chat
