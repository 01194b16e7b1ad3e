#include "devservice/routes/MessageRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Mentions.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/RouteHelpers.h"

#include <QJsonArray>

namespace devservice {

namespace {

constexpr qsizetype maxContent = 4000;
const QString invalid = QStringLiteral("messages.request_invalid");

[[noreturn]] void messageNotFound() {
    notFound(QStringLiteral("messages.message_not_found"), QStringLiteral("Message not found."));
}

[[noreturn]] void operationForbidden() {
    forbidden(QStringLiteral("messages.operation_forbidden"),
              QStringLiteral("You do not have permission for this action."));
}

QJsonArray toArray(const QList<MessageRecord>& messages) {
    QJsonArray list;
    for (const auto& m : messages)
        list.append(m.toJson());
    return list;
}

// Checks the text and returns it trimmed.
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

void recordMentions(ServiceContext& ctx, const MessageRecord& message, const QString& serverId) {
    const auto tokens = parseMentions(message.content);
    for (const auto& userId : tokens.userIds) {
        if (ctx.servers.isMember(serverId, userId))
            ctx.messages.addMention(message.id, QStringLiteral("user"), userId);
    }
    for (const auto& roleId : tokens.roleIds) {
        if (ctx.roles.byId(serverId, roleId))
            ctx.messages.addMention(message.id, QStringLiteral("role"), roleId);
    }
}

ApiResponse history(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    AccessControl::requireChannel(channelPermissions, permissions::ReadMessageHistory);
    const int limit = queryLimit(request.queryValue("limit"), 50, 100, invalid);
    qint64 before = 0;
    if (const QString id = request.queryValue("before"); !id.isEmpty()) {
        const auto anchor = ctx.messages.byId(channel.id, id);
        if (!anchor)
            messageNotFound();
        before = anchor->seq;
    }
    const auto page = ctx.messages.page(channel.id, before, limit);
    const bool hasMore = !page.isEmpty() && ctx.messages.hasBefore(channel.id, page.first().seq);
    return ApiResponse::json(QJsonObject{
        {"messages", toArray(page)},
        {"hasMore", hasMore},
        {"oldestId", page.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(page.first().id)}});
}

ApiResponse context(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    AccessControl::requireChannel(channelPermissions, permissions::ReadMessageHistory);
    const auto anchor = ctx.messages.byId(channel.id, request.param("messageId"));
    if (!anchor)
        messageNotFound();
    const int before = queryLimit(request.queryValue("before"), 25, 100, invalid, 0);
    const int after = queryLimit(request.queryValue("after"), 25, 100, invalid, 0);
    auto messages =
        before > 0 ? ctx.messages.page(channel.id, anchor->seq, before) : QList<MessageRecord>();
    messages.append(*anchor);
    const auto newer = ctx.messages.after(channel.id, anchor->seq, after + 1);
    for (qsizetype i = 0; i < newer.size() && i < after; ++i)
        messages.append(newer.at(i));
    return ApiResponse::json(
        QJsonObject{{"messages", toArray(messages)},
                    {"hasOlder", ctx.messages.hasBefore(channel.id, messages.first().seq)},
                    {"hasNewer", newer.size() > after},
                    {"messageId", anchor->id}});
}

ApiResponse send(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    AccessControl::requireChannel(channelPermissions, permissions::SendMessages);
    if (channel.type != QLatin1String("text"))
        badRequest(invalid, QStringLiteral("Messages go to text channels."));
    if (ctx.servers.sendBlocked(channel.serverId, request.userId, nowIso()))
        forbidden(QStringLiteral("messages.send_blocked"),
                  QStringLiteral("You cannot send messages right now."));
    const auto body = JsonBody::parse(request.body, invalid);
    if (body.has("attachments") && !body.array("attachments").isEmpty())
        badRequest(QStringLiteral("messages.attachment_upload_invalid"),
                   QStringLiteral("Attachments are not available on this service yet."));
    body.optionalBool("suppressLinkPreview");
    if (body.has("linkPreview") && !body.isNull("linkPreview") &&
        !body.object().value("linkPreview").isObject())
        body.invalid(QStringLiteral("linkPreview"));

    MessageRecord message;
    message.id = newId();
    message.channelId = channel.id;
    message.authorId = request.userId;
    message.content = checkedContent(body);
    message.createdAt = nowIso();
    if (const auto replyId = body.optionalString("replyToMessageId")) {
        const auto target = ctx.messages.byId(channel.id, *replyId);
        if (!target || target->isDeleted)
            notFound(QStringLiteral("messages.reply_target_not_found"),
                     QStringLiteral("The reply target is gone."));
        message.replyToId = target->id;
    }
    return ApiResponse::json(publishMessage(ctx, channel, message), 201);
}

ApiResponse edit(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    const auto message = ctx.messages.byId(channel.id, request.param("messageId"));
    if (!message || message->isDeleted)
        messageNotFound();
    if (message->authorId != request.userId)
        operationForbidden();
    const auto body = JsonBody::parse(request.body, invalid);
    body.optionalBool("suppressLinkPreview");
    const QString content = checkedContent(body);
    if (content != message->content) {
        ctx.messages.edit(message->id, content, nowIso());
        auto updated = *message;
        updated.content = content;
        ctx.messages.clearMentions(message->id);
        recordMentions(ctx, updated, channel.serverId);
    }
    const auto stored = ctx.messages.byId(channel.id, message->id)->toJson();
    broadcast::channel(ctx, channel.serverId, channel.id, QStringLiteral("MessageUpdated"), stored);
    return ApiResponse::json(stored);
}

ApiResponse remove(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    const auto message = ctx.messages.byId(channel.id, request.param("messageId"));
    if (!message || message->isDeleted)
        messageNotFound();
    if (message->authorId != request.userId &&
        !channelPermissions.contains(permissions::ManageMessages))
        operationForbidden();
    ctx.messages.softDelete(message->id);
    broadcast::channel(ctx, channel.serverId, channel.id, QStringLiteral("MessageDeleted"),
                       {{"messageId", message->id}, {"channelId", channel.id}});
    return ApiResponse::noContent();
}

ApiResponse getReadState(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    return ApiResponse::json(ctx.readStates.snapshot(request.userId, channel.id).toJson());
}

ApiResponse putReadState(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    const auto body = JsonBody::parse(request.body, invalid);
    const auto message = ctx.messages.byId(channel.id, body.string("lastReadMessageId"));
    if (!message)
        messageNotFound();
    ctx.readStates.markRead(request.userId, channel.id, message->id, message->seq);
    return ApiResponse::json(ctx.readStates.snapshot(request.userId, channel.id).toJson());
}

} // namespace

QJsonObject publishMessage(ServiceContext& ctx, const ChannelRecord& channel,
                           MessageRecord message) {
    ctx.messages.insert(message);
    recordMentions(ctx, message, channel.serverId);
    const auto stored = ctx.messages.byId(channel.id, message.id)->toJson();
    broadcast::channel(ctx, channel.serverId, channel.id, QStringLiteral("NewMessage"), stored);
    return stored;
}

void registerMessageRoutes(Router& router, ServiceContext& ctx) {
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    const QString base = QStringLiteral("/api/channels/{channelId}");
    router.get(base + "/messages", bind(history));
    router.post(base + "/messages", bind(send));
    router.get(base + "/messages/{messageId}/context", bind(context));
    router.patch(base + "/messages/{messageId}", bind(edit));
    router.del(base + "/messages/{messageId}", bind(remove));
    router.get(base + "/read-state", bind(getReadState));
    router.put(base + "/read-state", bind(putReadState));
}

} // namespace devservice
