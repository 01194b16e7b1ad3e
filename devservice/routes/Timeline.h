#pragma once

#include "devservice/domain/Records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <optional>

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

inline constexpr qsizetype maxReportReason = 500;
inline constexpr int maxAttachments = 5;

[[noreturn]] void messageNotFound();
[[noreturn]] void operationForbidden();
// 403 messages.operation_forbidden naming the permission, unless held.
void requirePermission(const QSet<QString>& held, const QString& permission);

QJsonArray toArray(const QList<MessageRecord>& messages);
// The content trimmed; refused when too long, and when empty unless the
// message carries something else (attachments).
QString checkedContent(const JsonBody& body, bool mayBeEmpty = false);

// A stored object that a message names, with the name to show for it
// (empty: the name it was uploaded under).
struct AttachmentClaim {
    QString objectKey, fileName;
};
// What a send carries besides its text.
struct SendExtras {
    QList<AttachmentClaim> attachments;
    // Stored only when the sender did not ask to go without one.
    std::optional<QJsonObject> linkPreview;
};
// Reads `attachments`, `linkPreview` and `suppressLinkPreview`. Timelines
// without files refuse any attachment.
SendExtras sendExtras(const JsonBody& body, bool attachmentsAllowed);
// A link preview as a client sent it, checked field by field (strings of
// bounded length, web addresses only); 400 messages.request_invalid.
QJsonObject checkedLinkPreview(const QJsonValue& value);
// A file name fit to show and to offer for saving: trimmed, 1 to 255
// characters, no control characters, no path separators, not "." or "..".
// 400 with `code` otherwise.
QString
checkedFileName(const QString& raw,
                const QString& code = QStringLiteral("messages.attachment_file_name_invalid"));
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

// Records the caller's report of someone else's message, once per person;
// the reason is trimmed and kept as null when blank.
void report(MessageStore& store, const MessageRecord& message, const ApiRequest& request);

} // namespace timeline
} // namespace devservice
