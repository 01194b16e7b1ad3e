#include "devservice/routes/Timeline.h"

#include "devservice/http/ApiExchange.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/RouteHelpers.h"
#include "devservice/store/MessageStore.h"

namespace devservice::timeline {

void messageNotFound() {
    notFound(QStringLiteral("messages.message_not_found"), QStringLiteral("Message not found."));
}

void operationForbidden() {
    forbidden(QStringLiteral("messages.operation_forbidden"),
              QStringLiteral("You do not have permission for this action."));
}

QJsonArray toArray(const QList<MessageRecord>& messages) {
    QJsonArray list;
    for (const auto& m : messages)
        list.append(m.toJson());
    return list;
}

QString checkedContent(const JsonBody& body) {
    if (!body.has("content") || !body.object().value("content").isString())
        badRequest(QStringLiteral("messages.content_required"),
                   QStringLiteral("A message needs content."));
    const QString content = body.string("content").trimmed();
    if (content.isEmpty())
        badRequest(QStringLiteral("messages.content_required"),
                   QStringLiteral("A message needs content."));
    if (content.size() > maxContent)
        badRequest(QStringLiteral("messages.content_invalid"),
                   QStringLiteral("The message is too long."),
                   QJsonObject{{"maxLength", maxContent}});
    return content;
}

void checkSendExtras(const JsonBody& body) {
    if (body.has("attachments") && !body.array("attachments").isEmpty())
        badRequest(QStringLiteral("messages.attachment_upload_invalid"),
                   QStringLiteral("Attachments are not available on this service yet."));
    body.optionalBool("suppressLinkPreview");
    if (body.has("linkPreview") && !body.isNull("linkPreview") &&
        !body.object().value("linkPreview").isObject())
        body.invalid(QStringLiteral("linkPreview"));
}

QString replyTarget(MessageStore& store, const QString& timelineId, const JsonBody& body) {
    const auto replyId = body.optionalString("replyToMessageId");
    if (!replyId)
        return {};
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
    return std::move(*message);
}

QJsonObject page(MessageStore& store, const QString& timelineId, const ApiRequest& request) {
    const int limit = queryLimit(request.queryValue("limit"), 50, 100, invalid);
    qint64 before = 0;
    if (const QString id = request.queryValue("before"); !id.isEmpty()) {
        const auto anchor = store.byId(timelineId, id);
        if (!anchor)
            messageNotFound();
        before = anchor->seq;
    }
    const auto page = store.page(timelineId, before, limit, request.userId);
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
    auto messages = before > 0 ? store.page(timelineId, anchor->seq, before, request.userId)
                               : QList<MessageRecord>();
    messages.append(*anchor);
    const auto newer = store.after(timelineId, anchor->seq, after + 1, request.userId);
    for (qsizetype i = 0; i < newer.size() && i < after; ++i)
        messages.append(newer.at(i));
    return {{"messages", toArray(messages)},
            {"hasOlder", store.hasBefore(timelineId, messages.first().seq)},
            {"hasNewer", newer.size() > after},
            {"messageId", anchor->id}};
}

} // namespace devservice::timeline
