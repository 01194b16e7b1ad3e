#pragma once

#include "devservice/domain/Records.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace devservice {

class MessageStore;
struct ApiRequest;
struct ServiceContext;

// What channel and conversation reactions share: naming the emoji, the
// answers, who reacted, and each reader's view of a message's reactions.
namespace reactions {

inline constexpr qsizetype maxEmojiLength = 32;
// Different emoji on one message; more would be a wall, not a reaction.
inline constexpr int maxDistinct = 20;

// The one emoji that a request body names. Custom emoji belong to server
// emoji lists, which this service does not keep: they are refused.
QString emojiFromBody(const ApiRequest& request);
// The emoji that a details query names, or empty for all of them.
QString emojiFromQuery(const ApiRequest& request);
// Refuses a new kind of emoji on a message that has as many as it takes.
void requireRoom(MessageStore& store, const MessageRecord& message, const QString& emoji);

// { messageId, reactions } as the reader sees them.
QJsonObject answer(MessageStore& store, const QString& messageId, const QString& readerId);
// { messageId, reactions: [{ key, kind, unicodeEmoji, customEmoji, users }] }.
QJsonObject details(ServiceContext& ctx, MessageStore& store, const QString& messageId,
                    const QString& emoji, const QString& readerId);

// A message's reactions as someone who did not react sees them, and as each
// person who did.
struct Views {
    QJsonArray everyone;
    QHash<QString, QJsonArray> byReader;
};
Views views(MessageStore& store, const QString& messageId);

} // namespace reactions
} // namespace devservice
