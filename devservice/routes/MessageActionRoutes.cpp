#include "devservice/routes/MessageActionRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/domain/TextSearch.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/MessageRoutes.h"
#include "devservice/routes/Notifications.h"
#include "devservice/routes/Reactions.h"
#include "devservice/routes/RouteHelpers.h"
#include "devservice/routes/Timeline.h"

namespace devservice {

namespace {

using timeline::invalid;
using timeline::requirePermission;

// Permission names, looked up as strings in the caller's permissions for the channel.
const QString AddReactions = QStringLiteral("AddReactions");
const QString ManageReactions = QStringLiteral("ManageReactions");
// Pins kept per channel; the oldest must go before another comes.
constexpr int maxPins = 50;

// The channel and a live message in it that the caller can read.
struct Target {
    ChannelRecord channel;
    // What the caller may do in this channel, kept so that handlers can require more without
    // resolving access again.
    QSet<QString> permissions;
    MessageRecord message;
};

// The order matters: read permission is checked before the message is looked up, so someone who
// can't read the history doesn't learn whether a message exists. The lookup uses the same
// channel's id, which ties the permissions checked to the channel the message is in.
Target readable(ServiceContext& ctx, const ApiRequest& request) {
    auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    AccessControl::requireChannel(channelPermissions, permissions::ReadMessageHistory);
    auto message =
        timeline::liveMessage(ctx.messages, channel.id, request.param("messageId"), request.userId);
    // Names from a structured binding aren't moved implicitly, so without these calls the three
    // values would be copied.
    return {std::move(channel), std::move(channelPermissions), std::move(message)};
}

// Reactions

// A channel's reactions use its own server's custom emoji only.
reactions::EmojiRule ownEmoji(const Target& t) {
    return {t.channel.serverId, {}};
}

ApiResponse react(ServiceContext& ctx, const ApiRequest& request) {
    const auto t = readable(ctx, request);
    requirePermission(t.permissions, AddReactions);
    // Muted and timed-out members sit out reactions as they sit out messages.
    if (ctx.servers.sendBlocked(t.channel.serverId, request.userId, nowIso()))
        forbidden(QStringLiteral("messages.send_blocked"),
                  QStringLiteral("You cannot react right now."));
    const auto emoji = reactions::emojiFrom(ctx, request, ownEmoji(t));
    reactions::requireRoom(ctx.messages, t.message, emoji);
    const bool added = ctx.messages.addReaction(t.message.id, request.userId, emoji);
    announceReactions(ctx, t.channel, t.message.id);
    if (added)
        notify::channelReaction(ctx, t.channel, t.message, request.userId,
                                reactions::label(ctx, emoji));
    return ApiResponse::json(reactions::answer(ctx.messages, t.message.id, request.userId));
}

ApiResponse unreact(ServiceContext& ctx, const ApiRequest& request) {
    const auto t = readable(ctx, request);
    const auto emoji = reactions::emojiFrom(ctx, request, ownEmoji(t));
    ctx.messages.removeReaction(t.message.id, request.userId, emoji);
    announceReactions(ctx, t.channel, t.message.id);
    return ApiResponse::json(reactions::answer(ctx.messages, t.message.id, request.userId));
}

ApiResponse reactionDetails(ServiceContext& ctx, const ApiRequest& request) {
    const auto t = readable(ctx, request);
    return ApiResponse::json(
        reactions::details(ctx, ctx.messages, t.message.id,
                           reactions::emojiFromQuery(ctx, request, ownEmoji(t)), request.userId));
}

// Anyone may take back their own reaction this way; others' need
// ManageReactions.
ApiResponse removeUserReaction(ServiceContext& ctx, const ApiRequest& request) {
    const auto t = readable(ctx, request);
    const QString userId = request.param("userId");
    if (userId != request.userId)
        requirePermission(t.permissions, ManageReactions);
    const auto emoji = reactions::emojiFrom(ctx, request, ownEmoji(t));
    ctx.messages.removeReaction(t.message.id, userId, emoji);
    announceReactions(ctx, t.channel, t.message.id);
    return ApiResponse::json(reactions::answer(ctx.messages, t.message.id, request.userId));
}

ApiResponse clearReactions(ServiceContext& ctx, const ApiRequest& request) {
    const auto t = readable(ctx, request);
    requirePermission(t.permissions, ManageReactions);
    ctx.messages.clearReactions(t.message.id);
    announceReactions(ctx, t.channel, t.message.id);
    return ApiResponse::noContent();
}

// Pins

ApiResponse pins(ServiceContext& ctx, const ApiRequest& request) {
    // Reading pins needs no more than reading history; ManageMessages is required only to change
    // them.
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    AccessControl::requireChannel(channelPermissions, permissions::ReadMessageHistory);
    return ApiResponse::json(
        timeline::toArray(ctx.messages.pinned(channel.id, maxPins, request.userId)));
}

ApiResponse setPin(ServiceContext& ctx, const ApiRequest& request, bool pinned) {
    const auto t = readable(ctx, request);
    // Checked before looking at the current state, so a request that would change nothing still
    // needs the permission.
    requirePermission(t.permissions, permissions::ManageMessages);
    // Pinning a pinned message, or unpinning one that is not, is no change.
    if (pinned != !t.message.pinnedAt.isEmpty()) {
        // Only a new pin counts against the limit. With 50 pins, a 51st message is refused, but
        // pinning one of the 50 again succeeds because this branch is skipped, and unpinning is
        // never held back.
        if (pinned && ctx.messages.pinnedCount(t.channel.id) >= maxPins)
            badRequest(QStringLiteral("messages.pin_limit_exceeded"),
                       QStringLiteral("A channel keeps at most %1 pins.").arg(maxPins),
                       QJsonObject{{"max", maxPins}});
        // An empty pinnedAt is what marks a message as unpinned, so clearing the time removes the
        // pin.
        ctx.messages.setPinned(t.message.id, pinned ? nowIso() : QString());
        announceMessage(ctx, t.channel, QStringLiteral("MessageUpdated"), t.message.id);
    }
    // Read again because t.message was loaded before the write and would show the old pin state.
    return ApiResponse::json(
        ctx.messages.byId(t.channel.id, t.message.id, request.userId)->toJson());
}

ApiResponse pin(ServiceContext& ctx, const ApiRequest& request) {
    return setPin(ctx, request, true);
}

ApiResponse unpin(ServiceContext& ctx, const ApiRequest& request) {
    return setPin(ctx, request, false);
}

// Reports

ApiResponse report(ServiceContext& ctx, const ApiRequest& request) {
    // Being able to read the message is enough to report it, and nothing is announced to the
    // channel.
    const auto t = readable(ctx, request);
    timeline::report(ctx.messages, t.message, request);
    return ApiResponse::noContent();
}

// Search

ApiResponse search(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    AccessControl::requireChannel(channelPermissions, permissions::ReadMessageHistory);
    const QString query = request.queryValue("q").trimmed();
    // The query is already trimmed, so surrounding spaces count toward neither length limit.
    if (query.size() < minSearchQuery)
        badRequest(QStringLiteral("messages.search_query_too_short"),
                   QStringLiteral("Enter a longer search query."),
                   QJsonObject{{"minLength", minSearchQuery}});
    if (query.size() > maxSearchQuery)
        badRequest(invalid, QStringLiteral("The search query is too long."),
                   QJsonObject{{"maxLength", maxSearchQuery}});
    const int limit = queryLimit(request.queryValue("limit"), 25, 50, invalid);
    qint64 before = 0;
    if (const QString id = request.queryValue("beforeMessageId"); !id.isEmpty()) {
        // Clients page by message id, while the search goes by seq. The anchor is looked up in
        // this channel, so an id from another channel is answered as not found; without an anchor,
        // before stays 0.
        const auto anchor = ctx.messages.byId(channel.id, id);
        if (!anchor)
            timeline::messageNotFound();
        before = anchor->seq;
    }
    const QStringList words = searchWords(query);
    // One more than asked says whether another page follows.
    auto found = ctx.messages.search(channel.id, words, request.queryValue("authorId"), before,
                                     limit + 1, request.userId);
    // With a limit of 25 the search asks for 26. If 26 come back, the extra one is dropped and the
    // 25th message's id becomes the next beforeMessageId; if 25 or fewer come back, that field is
    // null and paging ends.
    const bool more = found.size() > limit;
    if (more)
        found.removeLast();
    QJsonArray results;
    // The excerpt is made from the same words the search used, so the two must keep sharing one
    // list.
    for (const auto& m : std::as_const(found))
        results.append(
            QJsonObject{{"message", m.toJson()}, {"excerpt", searchExcerpt(m.content, words)}});
    return ApiResponse::json(QJsonObject{
        {"messages", results},
        {"beforeMessageId", more ? QJsonValue(found.last().id) : QJsonValue(QJsonValue::Null)}});
}

} // namespace

void registerMessageActionRoutes(Router& router, ServiceContext& ctx) {
    // The handlers hold ctx by reference, so it must live as long as the router can call them.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    // The placeholder names must match those the handlers pass to request.param.
    const QString base = QStringLiteral("/api/channels/{channelId}");
    const QString message = base + QStringLiteral("/messages/{messageId}");
    router.put(message + "/reactions/me", bind(react));
    router.del(message + "/reactions/me", bind(unreact));
    router.get(message + "/reactions/details", bind(reactionDetails));
    router.del(message + "/reactions/users/{userId}", bind(removeUserReaction));
    router.del(message + "/reactions", bind(clearReactions));
    router.get(base + "/pins", bind(pins));
    router.put(message + "/pin", bind(pin));
    router.del(message + "/pin", bind(unpin));
    router.post(message + "/report", bind(report));
    router.get(base + "/messages/search", bind(search));
}

} // namespace devservice
