/*
 * Handles the HTTP requests on one channel's messages and on the caller's read state there, and
 * announces changes to the channel. Each handler starts by resolving the channel for the calling
 * user, then checks what the action needs, and only then writes and broadcasts. The refusal
 * helpers are relied on not to return, so the lines after them assume that the check passed. New
 * messages go through publishMessage and edits through announceMessage, while announceReactions
 * sends a message's reactions alone.
 */
#include "devservice/routes/MessageRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Mentions.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/AttachmentRoutes.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/Notifications.h"
#include "devservice/routes/Reactions.h"
#include "devservice/routes/RouteHelpers.h"
#include "devservice/routes/Timeline.h"

#include <QJsonArray>

namespace devservice {

namespace {

using timeline::invalid;
using timeline::messageNotFound;
using timeline::operationForbidden;

// Stores a mention only for tokens that name a present member or role of this server; other ids in
// the text are passed over. It adds and never removes, so a caller with changed text has to clear
// the old mentions first, as edit does.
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
    // Resolving the channel is not enough to read its past messages; this permission is asked for
    // separately, here and in context.
    AccessControl::requireChannel(channelPermissions, permissions::ReadMessageHistory);
    return ApiResponse::json(timeline::page(ctx.messages, channel.id, request));
}

ApiResponse context(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    AccessControl::requireChannel(channelPermissions, permissions::ReadMessageHistory);
    return ApiResponse::json(timeline::context(ctx.messages, channel.id, request));
}

// The checks run from the channel to the person to the body: permission, channel type, sending
// block, then content. The record is filled completely here, because publishMessage stores it as
// given.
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
    // Read before the content, since the number of attachments decides whether the text may be
    // empty.
    const auto extras = timeline::sendExtras(body, true);

    MessageRecord message;
    message.id = newId();
    message.channelId = channel.id;
    message.authorId = request.userId;
    message.content = timeline::checkedContent(body, !extras.attachments.isEmpty());
    message.createdAt = nowIso();
    message.linkPreview = extras.linkPreview;
    message.replyToId = timeline::replyTarget(ctx.messages, channel.id, body);
    // Uploads are claimed last, so a request refused for its text or its reply target has claimed
    // none. The claimed files are tied to the message only in publishMessage.
    const auto files = attachments::claim(ctx, channel, request.userId, extras.attachments);
    return ApiResponse::json(publishMessage(ctx, channel, message, files), 201);
}

// Only the author may edit. ManageMessages does not help here, although it does in remove.
ApiResponse edit(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    const auto message =
        timeline::liveMessage(ctx.messages, channel.id, request.param("messageId"), request.userId);
    if (message.authorId != request.userId)
        operationForbidden();
    const auto body = JsonBody::parse(request.body, invalid);
    const bool suppress = body.optionalBool("suppressLinkPreview").value_or(false);
    // A message with files may have its text emptied.
    const QString content = timeline::checkedContent(body, !message.attachments.isEmpty());
    // Sending the same text again leaves the stored text, its edit time and the mentions alone.
    // With new text the mentions are rebuilt from nothing: if "@a" became "@b", the mention of a
    // would otherwise stay. No notification is made here, so people mentioned by an edit get a
    // mention record only.
    if (content != message.content) {
        ctx.messages.edit(message.id, content, nowIso());
        // recordMentions parses the content of the record it is given, and `message` still holds
        // the old text.
        auto updated = message;
        updated.content = content;
        ctx.messages.clearMentions(message.id);
        recordMentions(ctx, updated, channel.serverId);
    }
    // Works without a text change too, and only ever removes the preview; leaving the flag out or
    // sending false keeps it.
    if (suppress && message.linkPreview)
        ctx.messages.setLinkPreview(message.id, std::nullopt);
    announceMessage(ctx, channel, QStringLiteral("MessageUpdated"), message.id);
    // Read again because `message` still has the values from before the edit. The caller's id is
    // passed along, unlike in publishMessage, as this answer is for one reader.
    return ApiResponse::json(ctx.messages.byId(channel.id, message.id, request.userId)->toJson());
}

ApiResponse remove(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    const auto message =
        timeline::liveMessage(ctx.messages, channel.id, request.param("messageId"), request.userId);
    // Either condition is enough: one's own message needs no permission, and someone else's needs
    // ManageMessages in this channel.
    if (message.authorId != request.userId &&
        !channelPermissions.contains(permissions::ManageMessages))
        operationForbidden();
    ctx.messages.softDelete(message.id);
    // The event carries only the ids, so nothing of the deleted text is sent out again.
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
    // The lookup is bound to this channel, so the id of a message elsewhere is answered as not
    // found and cannot move the read position here.
    const auto message = ctx.messages.byId(channel.id, body.string("lastReadMessageId"));
    if (!message)
        messageNotFound();
    // The position is stored as id and sequence number together, both from the stored message and
    // not from the request.
    ctx.readStates.markRead(request.userId, channel.id, message->id, message->seq);
    return ApiResponse::json(ctx.readStates.snapshot(request.userId, channel.id).toJson());
}

} // namespace

// The order matters: the message is stored before the files and mentions that refer to its id, and
// it is read back only after them, so that the JSON includes what they added. The channel hears of
// the message before any notification about it goes out. Callers must have set the id, author,
// content and time already.
QJsonObject publishMessage(ServiceContext& ctx, const ChannelRecord& channel, MessageRecord message,
                           const QList<AttachmentRecord>& attachments) {
    ctx.messages.insert(message);
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        // The index is stored with the file and keeps the order of the list: three files get 0, 1
        // and 2.
        ctx.messages.addAttachment(message.id, attachments.at(i), int(i));
        ctx.uploads.markUsed(attachments.at(i).objectKey, message.id);
    }
    recordMentions(ctx, message, channel.serverId);
    // Read without a reader's id, since the same JSON goes to the whole channel.
    const auto stored = ctx.messages.byId(channel.id, message.id)->toJson();
    broadcast::channel(ctx, channel.serverId, channel.id, QStringLiteral("NewMessage"), stored);
    notify::channelMessage(ctx, channel, message);
    return stored;
}

// Builds one common JSON and, for each reader listed in the reaction views, a copy that differs
// only in "reactions". A message that can no longer be found is passed over silently.
void announceMessage(ServiceContext& ctx, const ChannelRecord& channel, const QString& target,
                     const QString& messageId) {
    const auto message = ctx.messages.byId(channel.id, messageId);
    if (!message)
        return;
    const QJsonObject everyone = message->toJson();
    QHash<QString, QJsonObject> own;
    const auto views = reactions::views(ctx.messages, messageId);
    for (auto it = views.byReader.cbegin(); it != views.byReader.cend(); ++it) {
        QJsonObject json = everyone;
        json.insert("reactions", it.value());
        own.insert(it.key(), json);
    }
    broadcast::channel(ctx, channel.serverId, channel.id, target, everyone, {}, own);
}

void announceReactions(ServiceContext& ctx, const ChannelRecord& channel,
                       const QString& messageId) {
    const auto views = reactions::views(ctx.messages, messageId);
    // Wraps a reaction list in the event's fields, so the common version and the per-reader
    // versions have the same shape.
    const auto payload = [&](const QJsonArray& list) {
        return QJsonObject{
            {"channelId", channel.id}, {"messageId", messageId}, {"reactions", list}};
    };
    QHash<QString, QJsonObject> own;
    for (auto it = views.byReader.cbegin(); it != views.byReader.cend(); ++it)
        own.insert(it.key(), payload(it.value()));
    broadcast::channel(ctx, channel.serverId, channel.id, QStringLiteral("MessageReactionUpdated"),
                       payload(views.everyone), {}, own);
}

void registerMessageRoutes(Router& router, ServiceContext& ctx) {
    // Turns a handler into a route callback. The context is captured by reference and must outlive
    // the router's use of these routes; `fn` is copied, since the parameter is gone once bind
    // returns.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    // The names in braces are the ones the handlers pass to request.param, so renaming one means
    // changing both places.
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
