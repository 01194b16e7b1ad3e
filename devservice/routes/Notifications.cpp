/*
 * Turns channel and conversation messages, reactions, friendships and added members into stored
 * notifications, one record per recipient. Each kind passes its candidates through mayHearOf,
 * fills a record and hands it to deliver, which stores it and pushes first the record and then the
 * new counts. Channel notifications must also pass canSee, and reactions in a conversation need
 * its author to be a member still. The functions at the end work out the counts, names and
 * shortened texts that these records and events carry.
 */
#include "devservice/routes/Notifications.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Mentions.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"

#include <QJsonArray>

namespace devservice::notify {

namespace {

// Whether the recipient may hear of what the actor did: never of their own
// doing, never when they block the actor, and not at all when they are a
// bot (nobody signs in as one to read it).
bool mayHearOf(ServiceContext& ctx, const QString& recipientId, const QString& actorId) {
    // The tests that need no lookup come first: someone replying to themselves is dropped before
    // any user or block is read.
    if (recipientId.isEmpty() || recipientId == actorId)
        return false;
    const auto recipient = ctx.users.byId(recipientId);
    // An unknown user counts as one who may not hear. Only a block set by the recipient matters;
    // the actor blocking the recipient does not stop the notification.
    return recipient && !recipient->isBot && !ctx.friends.blocks(recipientId, actorId);
}

// The same answer as for whom the hub tells of the channel's messages.
bool canSee(ServiceContext& ctx, const QString& channelId, const QString& userId) {
    try {
        // The result is not used, only whether the call throws. Errors other than ServiceError
        // pass through to the caller.
        ctx.access.channel(channelId, userId);
        return true;
    } catch (const ServiceError&) {
        return false;
    }
}

// The last step of every notification. The caller sets the recipient, type and subject; the id and
// time are set here. The record is inserted before the counts are taken, so the counts pushed
// after it already include it.
void deliver(ServiceContext& ctx, NotificationRecord n) {
    n.id = newId();
    n.createdAt = nowIso();
    ctx.notifications.insert(n);
    const auto stored = ctx.notifications.byId(n.recipientId, n.id);
    broadcast::user(ctx, n.recipientId, QStringLiteral("NotificationCreated"), stored->toJson());
    announceCounts(ctx, n.recipientId);
}

// A notification about something in a channel.
NotificationRecord inChannel(ServiceContext& ctx, const ChannelRecord& channel,
                             const MessageRecord& message, const QString& actorId) {
    // The recipient, type and body are left for the caller to fill before deliver.
    NotificationRecord n;
    n.actorId = actorId;
    n.serverId = channel.serverId;
    // A server that is not found leaves the name empty but does not stop the notification.
    if (const auto server = ctx.servers.byId(channel.serverId))
        n.serverName = server->name;
    n.channelId = channel.id;
    n.channelName = channel.name;
    n.messageId = message.id;
    return n;
}

// A notification about a conversation, named as the recipient's list names it.
NotificationRecord inConversation(ServiceContext& ctx, const QString& conversationId,
                                  const QString& recipientId, const QString& actorId) {
    NotificationRecord n;
    n.recipientId = recipientId;
    n.actorId = actorId;
    n.conversationId = conversationId;
    // Worked out per recipient, because in a direct conversation each of the two sees the other's
    // name.
    n.conversationName = conversationName(ctx, conversationId, recipientId);
    return n;
}

void aboutFriendship(ServiceContext& ctx, const FriendshipRecord& friendship,
                     const QString& recipientId, const QString& actorId, const QString& type) {
    if (!mayHearOf(ctx, recipientId, actorId))
        return;
    NotificationRecord n;
    n.recipientId = recipientId;
    n.actorId = actorId;
    n.type = type;
    n.friendshipId = friendship.id;
    deliver(ctx, std::move(n));
}

} // namespace

// Candidates are collected from the strongest reason to the weakest, and only then tested with
// mayHearOf and canSee. Someone mentioned by name who also holds a mentioned role and wrote the
// replied message gets one record, of type user_tagged.
void channelMessage(ServiceContext& ctx, const ChannelRecord& channel,
                    const MessageRecord& message) {
    const QString& serverId = channel.serverId;
    QStringList order;
    QHash<QString, QString> typeOf;
    const auto offer = [&](const QString& userId, const QString& type) {
        // The first offer wins and later ones are ignored, so the order of the three blocks below
        // is what ranks the reasons. `order` is kept beside the hash because a QHash has no fixed
        // order.
        if (!typeOf.contains(userId)) {
            typeOf.insert(userId, type);
            order.append(userId);
        }
    };
    // False for people who are not members as well, so a mention of an outsider notifies nobody.
    const auto takesMentions = [&](const QString& userId) {
        const auto member = ctx.servers.member(serverId, userId);
        return member && member->mentionsEnabled;
    };
    const auto tokens = parseMentions(message.content);
    for (const auto& userId : tokens.userIds) {
        if (takesMentions(userId))
            offer(userId, types::userTagged);
    }
    for (const auto& roleId : tokens.roleIds) {
        const auto role = ctx.roles.byId(serverId, roleId);
        // Stricter than recordMentions, which stores a mention of any role in the server: here the
        // role must be mentionable and not the default one.
        if (!role || !role->mentionable || role->isDefault)
            continue;
        for (const auto& userId : ctx.roles.holderIds(serverId, role->id)) {
            // The first test only spares a member lookup; offer would ignore the person anyway.
            if (!typeOf.contains(userId) && takesMentions(userId))
                offer(userId, types::roleTagged);
        }
    }
    // The mention setting is not asked for here: an author who has mentions switched off still
    // hears of a reply.
    if (!message.replyToId.isEmpty()) {
        if (const auto replied = ctx.messages.byId(channel.id, message.replyToId))
            offer(replied->authorId, types::replyReceived);
    }
    if (order.isEmpty())
        return;
    // Made once, as the labels do not depend on the recipient. The tokens become names before the
    // text is shortened, so the cut never lands inside a raw token.
    const QString body = excerpt(channelText(ctx, serverId, message.content));
    for (const auto& userId : std::as_const(order)) {
        if (!mayHearOf(ctx, userId, message.authorId) || !canSee(ctx, channel.id, userId))
            continue;
        auto n = inChannel(ctx, channel, message, message.authorId);
        n.recipientId = userId;
        n.type = typeOf.value(userId);
        n.body = body;
        deliver(ctx, std::move(n));
    }
}

void channelReaction(ServiceContext& ctx, const ChannelRecord& channel,
                     const MessageRecord& message, const QString& reactorId, const QString& emoji) {
    // The author may have lost access to the channel since writing the message, so it is checked
    // again at the time of the reaction.
    if (!mayHearOf(ctx, message.authorId, reactorId) || !canSee(ctx, channel.id, message.authorId))
        return;
    auto n = inChannel(ctx, channel, message, reactorId);
    n.recipientId = message.authorId;
    n.type = types::messageReacted;
    n.body = emoji;
    deliver(ctx, std::move(n));
}

void conversationMessage(ServiceContext& ctx, const ConversationRecord& conversation,
                         const MessageRecord& message) {
    const QString body = excerpt(message.content);
    // The author is among the members and is dropped by mayHearOf, as is any member who blocks
    // them.
    for (const auto& memberId : ctx.conversations.memberIds(conversation.id)) {
        if (!mayHearOf(ctx, memberId, message.authorId))
            continue;
        auto n = inConversation(ctx, conversation.id, memberId, message.authorId);
        n.type = types::conversationMessageReceived;
        n.conversationMessageId = message.id;
        n.body = body;
        deliver(ctx, std::move(n));
    }
}

void conversationReaction(ServiceContext& ctx, const ConversationRecord& conversation,
                          const MessageRecord& message, const QString& reactorId,
                          const QString& emoji) {
    if (!mayHearOf(ctx, message.authorId, reactorId) ||
        !ctx.conversations.isMember(conversation.id, message.authorId))
        return;
    auto n = inConversation(ctx, conversation.id, message.authorId, reactorId);
    n.type = types::conversationMessageReacted;
    n.conversationMessageId = message.id;
    n.body = emoji;
    deliver(ctx, std::move(n));
}

// The addressee is told and the requester is the actor; friendAccepted swaps the two.
void friendRequest(ServiceContext& ctx, const FriendshipRecord& friendship) {
    aboutFriendship(ctx, friendship, friendship.addresseeId, friendship.requesterId,
                    types::friendRequestReceived);
}

void friendAccepted(ServiceContext& ctx, const FriendshipRecord& friendship) {
    aboutFriendship(ctx, friendship, friendship.requesterId, friendship.addresseeId,
                    types::friendRequestAccepted);
}

void membersAdded(ServiceContext& ctx, const QString& conversationId, const QString& adderId,
                  const QStringList& userIds) {
    for (const auto& userId : userIds) {
        // Also drops the adder, so a list that includes them is fine.
        if (!mayHearOf(ctx, userId, adderId))
            continue;
        auto n = inConversation(ctx, conversationId, userId, adderId);
        n.type = types::conversationMemberAdded;
        deliver(ctx, std::move(n));
    }
}

// Both figures are queried afresh on each call, so call it after the change they should reflect.
QJsonObject counts(ServiceContext& ctx, const QString& userId) {
    QJsonArray tags;
    for (const auto& [channelId, count] : ctx.notifications.channelTagCounts(userId))
        tags.append(QJsonObject{{"channelId", channelId}, {"count", count}});
    return {{"unreadCount", ctx.notifications.unreadCount(userId)}, {"channelTagCounts", tags}};
}

void announceCounts(ServiceContext& ctx, const QString& userId) {
    broadcast::user(ctx, userId, QStringLiteral("NotificationCountsUpdated"), counts(ctx, userId));
}

QString conversationName(ServiceContext& ctx, const QString& conversationId,
                         const QString& readerId) {
    const auto conversation = ctx.conversations.byId(conversationId);
    if (!conversation)
        return {};
    // A name of nothing but white space counts as no name.
    if (const QString name = conversation->name.trimmed(); !name.isEmpty())
        return name;
    const auto members = ctx.conversations.members(conversationId);
    if (members.isEmpty())
        return {};
    if (!conversation->isGroup()) {
        for (const auto& member : members) {
            if (member.userId != readerId)
                return member.displayName;
        }
        // Reached when the reader is the only member left; they then see their own name instead of
        // an empty title.
        return members.first().displayName;
    }
    QStringList names;
    // The reader is not left out, so their own name can be among the three. A smaller group simply
    // gives fewer names.
    for (const auto& member : members.mid(0, 3))
        names.append(member.displayName);
    return names.join(QStringLiteral(", "));
}

// Lengths are in UTF-16 units and include the "…". A text of exactly 200 is returned whole; one of
// 250 is cut to 199 units plus the "…", which makes 200 again, or fewer if trimming removes a
// space at the cut.
QString excerpt(const QString& text) {
    const QString plain = text.simplified();
    if (plain.size() <= maxBody)
        return plain;
    qsizetype cut = maxBody - 1;
    // Never split a character that takes two UTF-16 units.
    if (plain.at(cut - 1).isHighSurrogate())
        --cut;
    return plain.left(cut).trimmed() + QStringLiteral("…");
}

// Gives labelMentions a lookup from id to label within this server. An empty label means that the
// role or member was not found there.
QString channelText(ServiceContext& ctx, const QString& serverId, const QString& content) {
    return labelMentions(content, [&ctx, &serverId](bool isRole, const QString& id) -> QString {
        if (isRole) {
            const auto role = ctx.roles.byId(serverId, id);
            return role ? role->name : QString();
        }
        const auto member = ctx.servers.member(serverId, id);
        if (!member)
            return {};
        return member->nickname.isEmpty() ? member->displayName : member->nickname;
    });
}

} // namespace devservice::notify
