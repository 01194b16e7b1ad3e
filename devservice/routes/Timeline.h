#pragma once

#include "devservice/domain/Records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace devservice {

class JsonBody;
class MessageStore;
struct ApiRequest;

// What channel and conversation message routes share: reading pages and
// context windows, and checking what a send or an edit carries. The store
// decides which kind of timeline the id names.
namespace timeline {

inline constexpr qsizetype maxContent = 4000;
inline const QString invalid = QStringLiteral("messages.request_invalid");

[[noreturn]] void messageNotFound();
[[noreturn]] void operationForbidden();

QJsonArray toArray(const QList<MessageRecord>& messages);
// The content trimmed; refused when empty or too long.
QString checkedContent(const JsonBody& body);
// Attachments are refused (no storage here); the link preview fields only
// have their shapes checked.
void checkSendExtras(const JsonBody& body);
// The reply target named by `replyToMessageId`, when the body names one;
// refused when it is not a live message of this timeline.
QString replyTarget(MessageStore& store, const QString& timelineId, const JsonBody& body);
// A message of the timeline that is not deleted, else 404.
MessageRecord liveMessage(MessageStore& store, const QString& timelineId, const QString& messageId,
                          const QString& readerId);

// The latest page, or the one before `before`: { messages, hasMore, oldestId }.
QJsonObject page(MessageStore& store, const QString& timelineId, const ApiRequest& request);
// The window around one message: { messages, hasOlder, hasNewer, messageId }.
QJsonObject context(MessageStore& store, const QString& timelineId, const ApiRequest& request);

} // namespace timeline
} // namespace devservice
