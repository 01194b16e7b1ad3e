#include "devservice/routes/Broadcasts.h"

#include "devservice/core/ServiceContext.h"

namespace devservice::broadcast {

void server(ServiceContext& ctx, const QString& serverId, const QString& target,
            const QJsonObject& payload) {
    ctx.events.post({{groups::server(serverId)}, target, payload, {}, {}});
}

// The payload names just the server, so what changed has to be fetched by whoever receives it.
void serverChanged(ServiceContext& ctx, const QString& serverId, const QString& target) {
    server(ctx, serverId, target, QJsonObject{{"serverId", serverId}});
}

void serverAndMembers(ServiceContext& ctx, const QString& serverId, const QString& target) {
    QStringList targets{groups::server(serverId)};
    for (const auto& id : ctx.servers.memberIds(serverId))
        targets.append(groups::user(id));
    ctx.events.post({targets, target, QJsonObject{{"serverId", serverId}}, {}, {}});
}

// Addresses the server group and the channel group in one event, and passes the channel id along
// as well.
void channel(ServiceContext& ctx, const QString& serverId, const QString& channelId,
             const QString& target, const QJsonObject& payload, const QString& excludeUserId,
             const QHash<QString, QJsonObject>& readerPayloads) {
    ctx.events.post({{groups::server(serverId), groups::channel(channelId)},
                     target,
                     payload,
                     excludeUserId,
                     channelId,
                     {},
                     readerPayloads});
}

// Reaches the user, their servers, friends and conversation partners with a single event.
void aroundUser(ServiceContext& ctx, const QString& userId, const QString& target,
                const QJsonObject& payload) {
    QStringList targets{groups::user(userId)};
    for (const auto& server : ctx.servers.forUser(userId))
        targets.append(groups::server(server.id));
    QStringList people = ctx.friends.friendIds(userId) + ctx.conversations.partnerIds(userId);
    // Someone who is both a friend and a conversation partner is in both lists and should be
    // addressed once.
    people.removeDuplicates();
    for (const auto& id : std::as_const(people))
        targets.append(groups::user(id));
    ctx.events.post({targets, target, payload, {}, {}});
}

void user(ServiceContext& ctx, const QString& userId, const QString& target,
          const QJsonObject& payload) {
    ctx.events.post({{groups::user(userId)}, target, payload, {}, {}});
}

void users(ServiceContext& ctx, const QStringList& userIds, const QString& target,
           const QJsonObject& payload) {
    QStringList targets;
    for (const auto& id : userIds)
        targets.append(groups::user(id));
    // With nobody to tell, no event is posted.
    if (!targets.isEmpty())
        ctx.events.post({targets, target, payload, {}, {}});
}

void presence(ServiceContext& ctx, const QString& userId) {
    const auto user = ctx.users.byId(userId);
    // Unknown users and bots have no presence to show.
    if (!user || user->isBot)
        return;
    const QString status = ctx.presence.shownStatus(userId, user->status);
    // Asked before the server and friend lists are read, so a status that need not be announced
    // costs no further lookups.
    if (!ctx.presence.announce(userId, status))
        return;
    const QJsonObject payload{{"userId", userId}, {"status", status}};
    QStringList servers;
    for (const auto& server : ctx.servers.forUser(userId))
        servers.append(groups::server(server.id));
    // The user's own screens keep their own choice; they are not told.
    if (!servers.isEmpty())
        ctx.events.post({servers, QStringLiteral("PresenceChanged"), payload, userId, {}});
    // Sent under its own name, apart from the server event, so that friends who share no server
    // with the user hear of it too.
    users(ctx, ctx.friends.friendIds(userId), QStringLiteral("FriendPresenceChanged"), payload);
}

void conversation(ServiceContext& ctx, const QString& conversationId, const QString& target,
                  const QJsonObject& payload, const QString& excludeUserId,
                  const QString& recipientUserId) {
    // The channel slot stays empty here; the recipient goes into the slot after it.
    ctx.events.post({{groups::conversation(conversationId)},
                     target,
                     payload,
                     excludeUserId,
                     {},
                     recipientUserId});
}

void conversationUpdated(ServiceContext& ctx, const QString& conversationId,
                         const QStringList& alsoUserIds) {
    // The extra people may already be members: a and b with b and c added become a, b and c, each
    // addressed once.
    QStringList people = ctx.conversations.memberIds(conversationId) + alsoUserIds;
    people.removeDuplicates();
    users(ctx, people, QStringLiteral("ConversationUpdated"),
          QJsonObject{{"conversationId", conversationId}});
}

} // namespace devservice::broadcast
