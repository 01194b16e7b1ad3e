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
#include "devservice/routes/Timeline.h"

#include <QJsonArray>

namespace devservice {

namespace {

using timeline::invalid;
using timeline::messageNotFound;
using timeline::operationForbidden;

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
    return ApiResponse::json(timeline::page(ctx.messages, channel.id, request));
}

ApiResponse context(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    AccessControl::requireChannel(channelPermissions, permissions::ReadMessageHistory);
    return ApiResponse::json(timeline::context(ctx.messages, channel.id, request));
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
    timeline::checkSendExtras(body);

    MessageRecord message;
    message.id = newId();
    message.channelId = channel.id;
    message.authorId = request.userId;
    message.content = timeline::checkedContent(body);
    message.createdAt = nowIso();
    message.replyToId = timeline::replyTarget(ctx.messages, channel.id, body);
    return ApiResponse::json(publishMessage(ctx, channel, message), 201);
}

ApiResponse edit(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    const auto message =
        timeline::liveMessage(ctx.messages, channel.id, request.param("messageId"), request.userId);
    if (message.authorId != request.userId)
        operationForbidden();
    const auto body = JsonBody::parse(request.body, invalid);
    body.optionalBool("suppressLinkPreview");
    const QString content = timeline::checkedContent(body);
    if (content != message.content) {
        ctx.messages.edit(message.id, content, nowIso());
        auto updated = message;
        updated.content = content;
        ctx.messages.clearMentions(message.id);
        recordMentions(ctx, updated, channel.serverId);
    }
    const auto stored = ctx.messages.byId(channel.id, message.id)->toJson();
    broadcast::channel(ctx, channel.serverId, channel.id, QStringLiteral("MessageUpdated"), stored);
    return ApiResponse::json(stored);
}

ApiResponse remove(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    const auto message =
        timeline::liveMessage(ctx.messages, channel.id, request.param("messageId"), request.userId);
    if (message.authorId != request.userId &&
        !channelPermissions.contains(permissions::ManageMessages))
        operationForbidden();
    ctx.messages.softDelete(message.id);
    broadcast::channel(ctx, channel.serverId, channel.id, QStringLiteral("MessageDeleted"),
                       {{"messageId", message.id}, {"channelId", channel.id}});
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
