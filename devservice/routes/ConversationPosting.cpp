#include "devservice/routes/ConversationPosting.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/Notifications.h"

#include <QJsonArray>

namespace devservice::conversations {

Opened openDirect(ServiceContext& ctx, const QString& userId, const QString& otherId,
                  bool friends) {
    if (const auto existing = ctx.conversations.directBetween(userId, otherId))
        return {*existing, false};
    const QString now = nowIso();
    const ConversationRecord direct{newId(), QStringLiteral("direct"), {}, {}, now, now};
    ctx.conversations.create(direct, ConversationStore::directKey(userId, otherId));
    ctx.conversations.addMember(direct.id, userId, now);
    ctx.conversations.addMember(direct.id, otherId, now);
    broadcast::conversationUpdated(ctx, direct.id);
    // Friends find their direct conversation in their friend lists.
    if (friends) {
        for (const auto& [who, other] : {std::pair(userId, otherId), std::pair(otherId, userId)})
            broadcast::user(ctx, who, QStringLiteral("FriendshipUpdated"),
                            {{"userId", other}, {"directConversationId", direct.id}});
    }
    return {direct.id, true};
}

QJsonObject post(ServiceContext& ctx, const ConversationRecord& c, MessageRecord message) {
    ctx.conversationMessages.insert(message);
    ctx.conversations.touch(c.id, message.createdAt);
    const auto stored = ctx.conversationMessages.byId(c.id, message.id, message.authorId)->toJson();
    broadcast::conversation(ctx, c.id, QStringLiteral("ConversationMessageCreated"), stored);
    broadcast::conversationUpdated(ctx, c.id);
    notify::conversationMessage(ctx, c, message);
    return stored;
}

void announceReactions(ServiceContext& ctx, const QString& conversationId,
                       const QString& messageId) {
    for (const auto& memberId : ctx.conversations.memberIds(conversationId)) {
        QJsonArray reactions;
        for (const auto& r : ctx.conversationMessages.reactions(messageId, memberId))
            reactions.append(r.toJson());
        broadcast::conversation(ctx, conversationId,
                                QStringLiteral("ConversationMessageReactionUpdated"),
                                {{"conversationId", conversationId},
                                 {"messageId", messageId},
                                 {"reactions", reactions}},
                                {}, memberId);
    }
}

} // namespace devservice::conversations
