#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace devservice {

struct ServiceContext;

// Queues hub events for the groups that should hear of a change.
namespace broadcast {

// Everyone in the server's group, e.g. { serverId } structure events.
void server(ServiceContext& ctx, const QString& serverId, const QString& target,
            const QJsonObject& payload);
// Structure change of a server: the event named with payload { serverId }.
void serverChanged(ServiceContext& ctx, const QString& serverId, const QString& target);
// The same event to the server's group and to every member's own
// connections, for changes that their server lists show (a name, an icon,
// the server's end) even where the server is not open.
void serverAndMembers(ServiceContext& ctx, const QString& serverId, const QString& target);
// Everyone who can see the channel, in its server group or its own group;
// readers named in `readerPayloads` get their own wording.
void channel(ServiceContext& ctx, const QString& serverId, const QString& channelId,
             const QString& target, const QJsonObject& payload, const QString& excludeUserId = {},
             const QHash<QString, QJsonObject>& readerPayloads = {});
// The user's own connections and everyone who shows them somewhere: who
// shares a server, a friendship or a conversation with them.
void aroundUser(ServiceContext& ctx, const QString& userId, const QString& target,
                const QJsonObject& payload);
void user(ServiceContext& ctx, const QString& userId, const QString& target,
          const QJsonObject& payload);
void users(ServiceContext& ctx, const QStringList& userIds, const QString& target,
           const QJsonObject& payload);
// The user's shown status, when it differs from what was last announced:
// PresenceChanged to the servers they are in, FriendPresenceChanged to
// their friends.
void presence(ServiceContext& ctx, const QString& userId);
// Everyone who has the conversation open (its group).
void conversation(ServiceContext& ctx, const QString& conversationId, const QString& target,
                  const QJsonObject& payload, const QString& excludeUserId = {},
                  const QString& recipientUserId = {});
// ConversationUpdated { conversationId } to every member, and to the users
// named besides (who just left, say).
void conversationUpdated(ServiceContext& ctx, const QString& conversationId,
                         const QStringList& alsoUserIds = {});

} // namespace broadcast
} // namespace devservice
