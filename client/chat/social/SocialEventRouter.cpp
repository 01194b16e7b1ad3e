/*
 * Wires hub events to the social store once, in the constructor; no other code runs here
 * afterwards. Presence and profile events patch the store directly, while friendship and block
 * events start a background reload. A removal does both, so the row goes before the reload
 * answers. The lambdas hold the store and session by reference, so both must outlive the router.
 */
#include "client/chat/social/SocialEventRouter.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/social/SocialStore.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/session/SessionStore.h"

namespace parlevo::chat {

namespace {

// Taking the task as a parameter keeps it in this coroutine's frame while it runs; the bool result
// is dropped.
QCoro::Task<> reload(QCoro::Task<bool> refresh) {
    co_await std::move(refresh);
}

} // namespace

SocialEventRouter::SocialEventRouter(core::HubEventDispatcher& events, core::SessionStore& session,
                                     SocialStore& social, QObject* parent)
    : QObject(parent) {
    using D = core::HubEventDispatcher;
    const auto refresh = [&social] {
        core::fireAndForget(reload(social.refreshOverview()), lcChat,
                            "[signalr] reloading the friends overview");
    };
    connect(&events, &D::friendPresenceChanged, this,
            [&social](const core::PresenceChange& change) {
                social.updateFriendStatus(change.userId, change.status);
            });
    connect(&events, &D::profileUpdated, &social, &SocialStore::updateUserProfile);
    connect(&events, &D::friendshipsChanged, this, refresh);
    connect(&events, &D::blocksChanged, this, refresh);
    connect(&events, &D::friendshipRemoved, this, [&social, refresh](const QString& userId) {
        social.removeFriend(userId);
        refresh();
    });
    connect(&events, &D::notificationCreated, this,
            [&session, refresh](const core::NotificationEntry& notification) {
                // Without a session user `me` stays empty and no notification is filtered out by
                // its actor.
                const QString me = session.user() ? session.user()->id : QString();
                if (!me.isEmpty() && notification.actorId == me)
                    return;
                using Kind = core::NotificationKind;
                if (notification.kind == Kind::FriendRequest ||
                    notification.kind == Kind::FriendAccepted || notification.friendshipId)
                    refresh();
            });
}

} // namespace parlevo::chat
