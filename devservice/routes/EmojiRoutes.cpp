#include "devservice/routes/EmojiRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/ConversationPosting.h"
#include "devservice/routes/MessageRoutes.h"
#include "devservice/routes/ServerMedia.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace devservice {

namespace {

const QString invalid = QStringLiteral("emojis.request_invalid");
const QString ManageCustomEmoji = QStringLiteral("ManageCustomEmoji");

ServerAccess managing(ServiceContext& ctx, const ApiRequest& request) {
    auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, ManageCustomEmoji);
    return access;
}

// A name as it is typed between colons: letters, digits and underscores,
// free in the server whatever its letter case.
QString checkedName(ServiceContext& ctx, const JsonBody& body, const QString& serverId,
                    const QString& exceptId = {}) {
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_]{%1,%2}$")
                                              .arg(emojis::minNameLength)
                                              .arg(emojis::maxNameLength));
    const QString name = body.object().value("name").toString().trimmed();
    if (!shape.match(name).hasMatch())
        badRequest(QStringLiteral("emojis.name_invalid"),
                   QStringLiteral("An emoji name has 2 to 32 letters, digits or underscores."),
                   QJsonObject{{"minLength", emojis::minNameLength},
                               {"maxLength", emojis::maxNameLength}});
    if (ctx.emojis.nameTaken(serverId, name, exceptId))
        conflict(QStringLiteral("emojis.name_taken"),
                 QStringLiteral("This server already has an emoji of that name."));
    return name;
}

EmojiRecord requireEmoji(ServiceContext& ctx, const QString& serverId, const QString& emojiId) {
    auto emoji = looksLikeId(emojiId) ? ctx.emojis.byId(emojiId) : std::nullopt;
    if (!emoji || emoji->serverId != serverId)
        notFound(QStringLiteral("emojis.not_found"), QStringLiteral("Emoji not found."));
    return std::move(*emoji);
}

ApiResponse list(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    QJsonArray out;
    for (const auto& emoji : ctx.emojis.forServer(access.server.id))
        out.append(emoji.toJson());
    return ApiResponse::json(out);
}

// Every server's emoji the user may use outside it (in conversations):
// all of them come from a server, so all name it.
ApiResponse mine(ServiceContext& ctx, const ApiRequest& request) {
    QJsonArray out;
    for (const auto& emoji : ctx.emojis.forMember(request.userId))
        out.append(emoji.toJson(true));
    return ApiResponse::json(out);
}

ApiResponse uploadSession(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = managing(ctx, request);
    return ApiResponse::json(
        servermedia::openSession(ctx, request, access.server.id, servermedia::emoji));
}

ApiResponse create(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = managing(ctx, request);
    const auto body = JsonBody::parse(request.body, invalid);
    const QString name = checkedName(ctx, body, access.server.id);
    const auto animated = body.optionalBool("isAnimated");
    if (ctx.emojis.count(access.server.id) >= emojis::maxPerServer)
        badRequest(QStringLiteral("emojis.limit_exceeded"),
                   QStringLiteral("This server has as many emoji as it can keep."),
                   QJsonObject{{"max", emojis::maxPerServer}});
    const auto upload = servermedia::claim(ctx, servermedia::objectKeyFrom(request), request.userId,
                                           access.server.id, servermedia::emoji);
    EmojiRecord emoji;
    emoji.id = newId();
    emoji.serverId = access.server.id;
    emoji.name = name;
    emoji.objectKey = upload.objectKey;
    // Without a word from the uploader, only a GIF moves.
    emoji.isAnimated = animated.value_or(upload.contentType == QLatin1String("image/gif"));
    emoji.createdAt = nowIso();
    ctx.emojis.create(emoji, request.userId);
    return ApiResponse::json(ctx.emojis.byId(emoji.id)->toJson(), 201);
}

ApiResponse rename(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = managing(ctx, request);
    const auto emoji = requireEmoji(ctx, access.server.id, request.param("emojiId"));
    const auto body = JsonBody::parse(request.body, invalid);
    ctx.emojis.rename(emoji.id, checkedName(ctx, body, access.server.id, emoji.id));
    return ApiResponse::json(ctx.emojis.byId(emoji.id)->toJson());
}

ApiResponse remove(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = managing(ctx, request);
    const auto emoji = requireEmoji(ctx, access.server.id, request.param("emojiId"));
    // Its reactions go with it (the schema drops them); whoever shows them
    // hears the messages' new reactions, as after any other change.
    const auto inChannels = ctx.messages.reactedWith(emoji.id);
    const auto inConversations = ctx.conversationMessages.reactedWith(emoji.id);
    ctx.emojis.remove(emoji.id);
    for (const auto& [channelId, messageId] : inChannels) {
        if (const auto channel = ctx.channels.channel(channelId))
            announceReactions(ctx, *channel, messageId);
    }
    for (const auto& [conversationId, messageId] : inConversations)
        conversations::announceReactions(ctx, conversationId, messageId);
    // Its picture stops being served now, and its file goes at the next sweep.
    ctx.uploads.forget(emoji.objectKey);
    return ApiResponse::noContent();
}

} // namespace

void registerEmojiRoutes(Router& router, ServiceContext& ctx) {
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    const QString base = QStringLiteral("/api/servers/{serverId}/emojis");
    router.get(base, bind(list));
    router.post(base, bind(create));
    router.post(base + "/upload-session", bind(uploadSession));
    router.patch(base + "/{emojiId}", bind(rename));
    router.del(base + "/{emojiId}", bind(remove));
    router.get(QStringLiteral("/api/users/me/emojis"), bind(mine));
}

} // namespace devservice
