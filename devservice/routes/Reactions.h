#pragma once

#include "devservice/domain/Records.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace devservice {

class MessageStore;
struct ApiRequest;
struct ServiceContext;

// What channel and conversation reactions share: naming the emoji, the
// answers, who reacted, and each reader's view of a message's reactions.
namespace reactions {

inline constexpr qsizetype maxEmojiLength = 32;
// A custom reaction's key is its emoji's id (36 characters): no unicode
// emoji may be mistaken for one.
static_assert(maxEmojiLength < 36);
// Different emoji on one message; more would be a wall, not a reaction.
inline constexpr int maxDistinct = 20;

// Which custom emoji a request may name. Unset parts do not restrict; an
// emoji that breaks the rule is refused as if it did not exist, so that
// nobody learns of other servers' emoji.
struct EmojiRule {
    // The emoji must be this server's (a channel's reactions).
    QString serverId;
    // This user must be in the emoji's server (a new conversation reaction,
    // with what the person's own picker offers).
    QString memberId;
};

// The one emoji a request names, by `unicodeEmoji` or `customEmojiId`: in
// the body, or in the query when the body is empty, so that a DELETE may
// name it either way.
ReactionEmoji emojiFrom(ServiceContext& ctx, const ApiRequest& request, const EmojiRule& rule);
// The emoji that a details query names, or none for all of them.
std::optional<ReactionEmoji> emojiFromQuery(ServiceContext& ctx, const ApiRequest& request,
                                            const EmojiRule& rule);
// How a notification names the emoji: itself, or a custom one's :name:.
QString label(ServiceContext& ctx, const ReactionEmoji& emoji);
// Refuses a new kind of emoji on a message that has as many as it takes.
void requireRoom(MessageStore& store, const MessageRecord& message, const ReactionEmoji& emoji);

// { messageId, reactions } as the reader sees them.
QJsonObject answer(MessageStore& store, const QString& messageId, const QString& readerId);
// { messageId, reactions: [{ key, kind, unicodeEmoji, customEmoji, users }] }.
QJsonObject details(ServiceContext& ctx, MessageStore& store, const QString& messageId,
                    const std::optional<ReactionEmoji>& emoji, const QString& readerId);

// A message's reactions as someone who did not react sees them, and as each
// person who did.
struct Views {
    QJsonArray everyone;
    QHash<QString, QJsonArray> byReader;
};
Views views(MessageStore& store, const QString& messageId);

} // namespace reactions
} // namespace devservice
