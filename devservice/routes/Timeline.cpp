#include "devservice/routes/Timeline.h"

#include "devservice/http/ApiExchange.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/RouteHelpers.h"
#include "devservice/store/MessageStore.h"

#include <QUrl>

#include <algorithm>

namespace devservice::timeline {

void messageNotFound() {
    notFound(QStringLiteral("messages.message_not_found"), QStringLiteral("Message not found."));
}

void operationForbidden() {
    forbidden(QStringLiteral("messages.operation_forbidden"),
              QStringLiteral("You do not have permission for this action."));
}

// Shares its code with operationForbidden, but adds the permission to the details so that a client
// can tell which one is lacking.
void requirePermission(const QSet<QString>& held, const QString& permission) {
    if (!held.contains(permission))
        forbidden(QStringLiteral("messages.operation_forbidden"),
                  QStringLiteral("You do not have permission for this action."),
                  QJsonObject{{"permission", permission}});
}

QJsonArray toArray(const QList<MessageRecord>& messages) {
    QJsonArray list;
    for (const auto& m : messages)
        list.append(m.toJson());
    return list;
}

QString checkedContent(const JsonBody& body, bool mayBeEmpty) {
    const QJsonValue value = body.object().value("content");
    // Only a missing or null content passes as empty here; a number or an object is refused below
    // even when attachments are present.
    if (mayBeEmpty && (value.isUndefined() || value.isNull()))
        return {};
    if (!value.isString())
        badRequest(QStringLiteral("messages.content_required"),
                   QStringLiteral("A message needs content."));
    // Trimming comes before both checks: a message of blanks counts as empty, and blanks around
    // the text do not use up the 4000. Sizes are in UTF-16 units, so many emoji count as two.
    const QString content = value.toString().trimmed();
    if (content.isEmpty() && !mayBeEmpty)
        badRequest(QStringLiteral("messages.content_required"),
                   QStringLiteral("A message needs content."));
    if (content.size() > maxContent)
        badRequest(QStringLiteral("messages.content_invalid"),
                   QStringLiteral("The message is too long."),
                   QJsonObject{{"maxLength", maxContent}});
    return content;
}

namespace {

// Names the field by its path in the request body: "title" is reported as "linkPreview.title".
[[noreturn]] void previewInvalid(const QString& field) {
    badRequest(invalid, QStringLiteral("The link preview is invalid."),
               QJsonObject{{"field", QStringLiteral("linkPreview.") + field}});
}

// Line feed and tab are let through, but carriage return is not, so text with Windows line ends is
// refused.
bool hasControl(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\n') &&
               c != QLatin1Char('\t');
    });
}

// Whitespace is looked for in the raw text because QUrl in its default tolerant mode would encode
// a space and call the result valid. The host test turns away addresses that have a scheme and
// nothing behind it, and the userInfo test those with a user name or password in front of the
// host.
bool isWebAddress(const QString& text) {
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
        return false;
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

} // namespace

QJsonObject checkedLinkPreview(const QJsonValue& value) {
    // A preview that is no object at all is reported against url, the one field it cannot do
    // without.
    if (!value.isObject())
        previewInvalid(QStringLiteral("url"));
    const QJsonObject given = value.toObject();
    struct Field {
        const char* name;
        qsizetype maxLength;
        bool address;
        bool required;
    };
    // Columns are key, longest length, whether it must be a web address, and whether it is
    // required. The keys are used for reading and for writing, so members not listed here are
    // dropped from the result.
    static const Field fields[] = {{"url", 2048, true, true},
                                   {"siteName", 200, false, false},
                                   {"title", 300, false, false},
                                   {"description", 1000, false, false},
                                   {"imageUrl", 2048, true, false}};
    QJsonObject preview;
    for (const auto& field : fields) {
        const QString name = QString::fromLatin1(field.name);
        const QJsonValue v = given.value(name);
        // Optional fields that are missing become an explicit null, so an accepted preview has all
        // five keys. A missing url falls through to the string test and is refused there.
        if ((v.isUndefined() || v.isNull()) && !field.required) {
            preview.insert(name, QJsonValue::Null);
            continue;
        }
        if (!v.isString())
            previewInvalid(name);
        const QString text = v.toString().trimmed();
        // A title of blanks is treated like a missing one, not as an error.
        if (text.isEmpty() && !field.required) {
            preview.insert(name, QJsonValue::Null);
            continue;
        }
        // The length is that of the trimmed text. Emptiness can only concern url at this point,
        // since blank optional fields were settled above.
        if (text.isEmpty() || text.size() > field.maxLength || hasControl(text) ||
            (field.address && !isWebAddress(text)))
            previewInvalid(name);
        preview.insert(name, text);
    }
    return preview;
}

QString checkedFileName(const QString& raw, const QString& code) {
    const QString name = raw.trimmed();
    const bool odd = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
               c == QLatin1Char('/') || c == QLatin1Char('\\');
    });
    if (name.isEmpty() || name.size() > 255 || odd || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        badRequest(code, QStringLiteral("The file name is invalid."),
                   QJsonObject{{"maxLength", 255}});
    return name;
}

SendExtras sendExtras(const JsonBody& body, bool attachmentsAllowed) {
    SendExtras extras;
    const QJsonValue list = body.object().value("attachments");
    if (!list.isUndefined() && !list.isNull()) {
        if (!list.isArray())
            body.invalid(QStringLiteral("attachments"));
        const QJsonArray items = list.toArray();
        // An empty array is accepted even where files are not allowed; only an actual entry is
        // refused.
        if (!items.isEmpty() && !attachmentsAllowed)
            badRequest(QStringLiteral("messages.attachment_upload_invalid"),
                       QStringLiteral("Files cannot be sent here."));
        if (items.size() > maxAttachments)
            badRequest(QStringLiteral("messages.attachment_limit_exceeded"),
                       QStringLiteral("A message carries at most %1 files.").arg(maxAttachments),
                       QJsonObject{{"maxAttachments", maxAttachments}});
        for (const auto& item : items) {
            const QJsonObject entry = item.toObject();
            // toObject gives an empty object for any other kind of value, so the entry's own type
            // is tested as well as its objectKey.
            if (!item.isObject() || !entry.value("objectKey").isString())
                body.invalid(QStringLiteral("attachments"));
            const QJsonValue name = entry.value("fileName");
            if (!name.isUndefined() && !name.isNull() && !name.isString())
                body.invalid(QStringLiteral("attachments"));
            // The name stays empty when fileName is missing or null. When it is given it must pass
            // checkedFileName, so a blank one is refused, not treated as missing.
            AttachmentClaim claim{entry.value("objectKey").toString(), {}};
            if (name.isString())
                claim.fileName = checkedFileName(name.toString());
            // Compares object keys only, so the same file under two names is still a duplicate.
            // With at most five entries the scan makes no more than 0+1+2+3+4 = 10 comparisons.
            const bool twice = std::any_of(
                extras.attachments.cbegin(), extras.attachments.cend(),
                [&claim](const auto& other) { return other.objectKey == claim.objectKey; });
            if (twice)
                badRequest(QStringLiteral("messages.attachment_duplicate"),
                           QStringLiteral("The same file cannot be attached more than once."));
            extras.attachments.append(claim);
        }
    }
    const bool suppressed = body.optionalBool("suppressLinkPreview").value_or(false);
    const QJsonValue preview = body.object().value("linkPreview");
    if (!preview.isUndefined() && !preview.isNull()) {
        // Checked even when suppressed: a malformed request is refused as one.
        auto checked = checkedLinkPreview(preview);
        if (!suppressed)
            extras.linkPreview = std::move(checked);
    }
    return extras;
}

QString replyTarget(MessageStore& store, const QString& timelineId, const JsonBody& body) {
    const auto replyId = body.optionalString("replyToMessageId");
    if (!replyId)
        return {};
    // The lookup is confined to this timeline, so a message of another one gets the same answer as
    // an unknown id.
    const auto target = store.byId(timelineId, *replyId);
    if (!target || target->isDeleted)
        notFound(QStringLiteral("messages.reply_target_not_found"),
                 QStringLiteral("The reply target is gone."));
    return target->id;
}

MessageRecord liveMessage(MessageStore& store, const QString& timelineId, const QString& messageId,
                          const QString& readerId) {
    auto message = store.byId(timelineId, messageId, readerId);
    if (!message || message->isDeleted)
        messageNotFound();
    // Moves the record out of the optional; returning *message alone would copy it.
    return std::move(*message);
}

QJsonObject page(MessageStore& store, const QString& timelineId, const ApiRequest& request) {
    const int limit = queryLimit(request.queryValue("limit"), 50, 100, invalid);
    // Stays 0 when no anchor is named, which the store call below takes as a request for the
    // latest page.
    qint64 before = 0;
    if (const QString id = request.queryValue("before"); !id.isEmpty()) {
        // Deleted messages still serve as anchors, unlike in liveMessage: only the position is
        // needed, and a client can go on paging from a message deleted meanwhile.
        const auto anchor = store.byId(timelineId, id);
        if (!anchor)
            messageNotFound();
        before = anchor->seq;
    }
    const auto page = store.page(timelineId, before, limit, request.userId);
    // Pages run from oldest to newest, so the first entry is the edge to ask about: for a page
    // with seq 31 to 80 the question is whether anything lies before 31. The empty test comes
    // first because first() needs a non-empty list.
    const bool hasMore = !page.isEmpty() && store.hasBefore(timelineId, page.first().seq);
    return {
        {"messages", toArray(page)},
        {"hasMore", hasMore},
        {"oldestId", page.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(page.first().id)}};
}

QJsonObject context(MessageStore& store, const QString& timelineId, const ApiRequest& request) {
    const auto anchor = store.byId(timelineId, request.param("messageId"), request.userId);
    if (!anchor)
        messageNotFound();
    const int before = queryLimit(request.queryValue("before"), 25, 100, invalid, 0);
    const int after = queryLimit(request.queryValue("after"), 25, 100, invalid, 0);
    // The store is asked only for a positive count; at 0 the window starts with the anchor itself.
    auto messages = before > 0 ? store.page(timelineId, anchor->seq, before, request.userId)
                               : QList<MessageRecord>();
    // Appended between the older and the newer messages to keep the window in order. It also means
    // the list is never empty, which messages.first() below relies on.
    messages.append(*anchor);
    // Asks for one more than wanted to learn whether the timeline goes on: with after at 25 it
    // asks for 26, and if 26 come back, 25 are added and hasNewer is true.
    const auto newer = store.after(timelineId, anchor->seq, after + 1, request.userId);
    for (qsizetype i = 0; i < newer.size() && i < after; ++i)
        messages.append(newer.at(i));
    return {{"messages", toArray(messages)},
            {"hasOlder", store.hasBefore(timelineId, messages.first().seq)},
            {"hasNewer", newer.size() > after},
            {"messageId", anchor->id}};
}

void report(MessageStore& store, const MessageRecord& message, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, invalid);
    // A missing reason counts as empty and is accepted; the limit below applies to the trimmed
    // text.
    const QString reason = body.optionalString("reason").value_or(QString()).trimmed();
    if (message.authorId == request.userId)
        badRequest(QStringLiteral("messages.self_report_forbidden"),
                   QStringLiteral("You cannot report your own message."));
    if (reason.size() > maxReportReason)
        badRequest(QStringLiteral("messages.report_reason_too_long"),
                   QStringLiteral("The report reason must be 500 characters or fewer."),
                   QJsonObject{{"maxLength", maxReportReason}});
    // Asked before writing, so a second report by the same person ends in a conflict and the first
    // one stands.
    if (store.reported(message.id, request.userId))
        conflict(QStringLiteral("messages.report_already_exists"),
                 QStringLiteral("You have already reported this message."));
    store.report(message.id, request.userId, reason);
}

} // namespace devservice::timeline
