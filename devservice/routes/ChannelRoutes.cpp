/*
 * Serves the requests that list, create, change, delete and reorder a server's channels and
 * categories. Each handler loads the caller's access to the server first and writes to the store
 * only once its checks have passed; a failed check does not return to the handler. After a write,
 * ChannelLayoutChanged goes to the server's group with nothing but the server id, so receivers
 * must read the lists again to see the change. The largest part is saveLayout, which validates a
 * complete arrangement, has keepHiddenInPlace add the channels its caller cannot see, and numbers
 * the result.
 */
#include "devservice/routes/ChannelRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/ChannelLookup.h"
#include "devservice/routes/RouteHelpers.h"

#include <QJsonArray>

#include <algorithm>

namespace devservice {

namespace {

constexpr int maxChannelName = 100;
constexpr int maxTopic = 1024;
const QString invalid = QStringLiteral("channels.request_invalid");

// A missing topic becomes an empty one. Spaces at the ends are cut before measuring, so 1024
// characters with a trailing space still pass.
QString optionalTopic(const JsonBody& body) {
    const QString topic = body.optionalString("topic").value_or(QString()).trimmed();
    if (topic.size() > maxTopic)
        badRequest(QStringLiteral("channels.topic_too_long"),
                   QStringLiteral("The topic is too long."), QJsonObject{{"maxLength", maxTopic}});
    return topic;
}

// Call this after the store has been written: a client that reads the list again on hearing the
// event must find the new state.
void layoutChanged(ServiceContext& ctx, const QString& serverId) {
    broadcast::serverChanged(ctx, serverId, QStringLiteral("ChannelLayoutChanged"));
}

ApiResponse listChannels(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    // The overrides are read once for the whole server and passed to the permission check of each
    // channel in the loop.
    const auto overrides = ctx.overrides.forServer(access.server.id);
    QJsonArray list;
    for (const auto& channel : ctx.channels.channels(access.server.id)) {
        // The same permission set decides whether the channel is listed and is sent along with it,
        // so the client learns what the caller may do there.
        const auto perms = ctx.access.channelPermissions(access, channel, overrides);
        if (perms.contains(permissions::ViewChannel))
            list.append(channel.toJson(permissions::ordered(perms)));
    }
    return ApiResponse::json(list);
}

ApiResponse createChannel(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, permissions::CreateChannels);
    const auto body = JsonBody::parse(request.body, invalid);
    ChannelRecord channel;
    channel.id = newId();
    channel.serverId = access.server.id;
    channel.name = requireName(body, QStringLiteral("name"), maxChannelName,
                               QStringLiteral("channels.name_invalid"));
    channel.topic = optionalTopic(body);
    channel.type = body.optionalString("type").value_or(QStringLiteral("text"));
    if (channel.type != QLatin1String("text") && channel.type != QLatin1String("voice"))
        badRequest(QStringLiteral("channels.type_invalid"),
                   QStringLiteral("The channel type must be text or voice."));
    // The category has to be in this server and visible to the caller; an id that fails either
    // test ends in the 404 of visibleCategory, before anything is stored.
    if (const auto categoryId = body.optionalString("categoryId"))
        channel.categoryId = visibleCategory(ctx, access, *categoryId).id;
    // Positions are counted per container, so categoryId must be settled before the next free one
    // is asked for. Without a category the channel goes to the top level.
    channel.position = ctx.channels.nextPosition(access.server.id, channel.categoryId);
    ctx.channels.createChannel(channel);
    layoutChanged(ctx, access.server.id);
    return ApiResponse::json(
        channel.toJson(permissions::ordered(ctx.access.channelPermissions(access, channel))), 201);
}

ApiResponse updateChannel(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    // Visibility is checked before EditChannels, so a caller who cannot see the channel gets the
    // same 404 as for an unknown id and not a permission error that would confirm it exists.
    auto channel = visibleChannel(ctx, access, request.param("channelId"));
    ctx.access.require(access, permissions::EditChannels);
    const auto body = JsonBody::parse(request.body, invalid);
    // A field left out of the body keeps the value just loaded, because the update below writes
    // name and topic together.
    if (body.has("name"))
        channel.name = requireName(body, QStringLiteral("name"), maxChannelName,
                                   QStringLiteral("channels.name_invalid"));
    if (body.has("topic"))
        channel.topic = optionalTopic(body);
    ctx.channels.updateChannel(channel.id, channel.name, channel.topic);
    layoutChanged(ctx, access.server.id);
    return ApiResponse::json(
        channel.toJson(permissions::ordered(ctx.access.channelPermissions(access, channel))));
}

ApiResponse deleteChannel(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    const auto channel = visibleChannel(ctx, access, request.param("channelId"));
    ctx.access.require(access, permissions::DeleteChannels);
    ctx.channels.removeChannel(channel.id);
    layoutChanged(ctx, access.server.id);
    return ApiResponse::noContent();
}

ApiResponse listCategories(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    QJsonArray list;
    for (const auto& category : ctx.channels.categories(access.server.id))
        list.append(category.toJson());
    return ApiResponse::json(list);
}

ApiResponse createCategory(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, permissions::CreateChannels);
    const auto body = JsonBody::parse(request.body, invalid);
    // Categories share the top level with channels that have no category, so the position is asked
    // for with the empty container id. The name is checked while the record is being built, before
    // createCategory runs.
    const CategoryRecord category{newId(), access.server.id,
                                  requireName(body, QStringLiteral("name"), maxChannelName,
                                              QStringLiteral("channels.name_invalid")),
                                  ctx.channels.nextPosition(access.server.id, QString())};
    ctx.channels.createCategory(category);
    layoutChanged(ctx, access.server.id);
    return ApiResponse::json(category.toJson(), 201);
}

ApiResponse updateCategory(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    auto category = visibleCategory(ctx, access, request.param("categoryId"));
    ctx.access.require(access, permissions::EditChannels);
    const auto body = JsonBody::parse(request.body, invalid);
    // Unlike in updateChannel, the name is not optional here: it is the one thing this request
    // changes.
    category.name = requireName(body, QStringLiteral("name"), maxChannelName,
                                QStringLiteral("channels.name_invalid"));
    ctx.channels.renameCategory(category.id, category.name);
    layoutChanged(ctx, access.server.id);
    return ApiResponse::json(category.toJson());
}

ApiResponse deleteCategory(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    const auto category = visibleCategory(ctx, access, request.param("categoryId"));
    ctx.access.require(access, permissions::DeleteChannels);
    ctx.channels.removeCategory(access.server.id, category.id);
    layoutChanged(ctx, access.server.id);
    return ApiResponse::noContent();
}

// Accepts whole numbers from 0 to 100000; 3.0 passes, while 2.5 is refused because the cast gives
// 2. The range is tested first, as converting a double that does not fit into an int is undefined.
// The field names the list that the error is reported for.
int position(const QJsonObject& entry, const JsonBody& body, const QString& field) {
    const auto value = entry.value("position");
    if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() > 100000 ||
        value.toDouble() != static_cast<int>(value.toDouble()))
        body.invalid(field);
    return value.toInt();
}

// One place in a layout: a category or a channel, in the top level (the
// empty container id) or in a category.
struct LayoutEntry {
    QString id;
    bool isCategory = false;
    int position = 0;
};

// Equal positions are settled by id, which gives one fixed order whatever order the entries arrive
// in: with b and a both at position 2, a comes first. std::sort alone promises nothing for equal
// elements.
bool displayedBefore(const LayoutEntry& a, const LayoutEntry& b) {
    return a.position != b.position ? a.position < b.position : a.id < b.id;
}

// Puts the channels hidden from whoever arranged `placed` back in: each
// stays in its container, right after the nearest entry that came before it
// there and still does (first when there is none), in their old order.
void keepHiddenInPlace(QHash<QString, QList<LayoutEntry>>& placed,
                       const QList<CategoryRecord>& categories,
                       const QList<ChannelRecord>& channels, const QSet<QString>& visible) {
    // The arrangement as stored, by container and with hidden channels included; it is compared
    // with the new one in placed.
    QHash<QString, QList<LayoutEntry>> before;
    for (const auto& c : categories)
        before[QString()].append({c.id, true, c.position});
    for (const auto& c : channels)
        before[c.categoryId].append({c.id, false, c.position});
    // Where each named entry ends up in the new arrangement. It is filled before the loop below
    // starts adding hidden channels to placed, so it holds only what the caller sent.
    QHash<QString, QString> containerOf;
    for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
        for (const auto& entry : it.value())
            containerOf.insert(entry.id, it.key());
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QString& container = it.key();
        auto& old = it.value();
        std::sort(old.begin(), old.end(), displayedBefore);
        // Hidden channels by the entry they follow; the empty id is the front.
        QHash<QString, QList<LayoutEntry>> following;
        QString anchor;
        // Walks the old order and remembers the last entry that stays in this container. With old
        // order A, h1, B, h2 and h1 and h2 hidden, h1 follows A and h2 follows B. If B moves to
        // another category, the anchor remains A, and both h1 and h2 follow it.
        for (const auto& entry : std::as_const(old)) {
            if (!entry.isCategory && !visible.contains(entry.id)) {
                following[anchor].append(entry);
                continue;
            }
            const auto where = containerOf.constFind(entry.id);
            // An entry that has moved to another container cannot serve as an anchor here, since
            // the merge below would never meet it and the hidden channels behind it would be lost.
            if (where != containerOf.constEnd() && *where == container)
                anchor = entry.id;
        }
        if (following.isEmpty())
            continue;
        // Starts with the channels that had no anchor, then puts the others behind theirs. For the
        // new order B, A in the example above this gives B, h2, A, h1. Where all visible entries
        // have left the container, placed[container] creates an empty list and the hidden channels
        // alone fill it.
        QList<LayoutEntry> merged = following.value(QString());
        for (const auto& entry : std::as_const(placed[container])) {
            merged.append(entry);
            merged.append(following.value(entry.id));
        }
        placed[container] = merged;
    }
}

ApiResponse saveLayout(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, permissions::ManageChannelOrder);
    const auto body = JsonBody::parse(request.body, QStringLiteral("channels.layout_invalid"));
    const auto allCategories = ctx.channels.categories(access.server.id);
    const auto allChannels = ctx.channels.channels(access.server.id);
    const auto overrides = ctx.overrides.forServer(access.server.id);
    // Categories are all expected in the request, channels only as far as the caller can see them.
    QSet<QString> categoryIds, visibleIds;
    for (const auto& c : allCategories)
        categoryIds.insert(c.id);
    for (const auto& c : allChannels) {
        if (ctx.access.channelPermissions(access, c, overrides).contains(permissions::ViewChannel))
            visibleIds.insert(c.id);
    }

    // Every category and every channel the caller can see exactly once, so
    // that a stale layout from another window is refused instead of
    // half-applied. Channels hidden from the caller are not theirs to name.
    QHash<QString, QList<LayoutEntry>> placed;
    // Catches an id sent twice. It is cleared between the two lists, so that its size can be
    // compared with the number of ids expected in each.
    QSet<QString> seen;
    for (const auto& item : body.array("categories")) {
        const auto entry = item.toObject();
        const QString id = entry.value("id").toString();
        if (!categoryIds.contains(id) || seen.contains(id))
            body.invalid(QStringLiteral("categories"));
        seen.insert(id);
        placed[QString()].append({id, true, position(entry, body, QStringLiteral("categories"))});
    }
    // Each id in seen is known and counted once, so equal sizes mean that none is missing: two of
    // three categories fail here.
    if (seen.size() != categoryIds.size())
        body.invalid(QStringLiteral("categories"));
    seen.clear();
    for (const auto& item : body.array("channels")) {
        const auto entry = item.toObject();
        const QString id = entry.value("id").toString();
        const auto category = entry.value("categoryId");
        if (!visibleIds.contains(id) || seen.contains(id) ||
            !(category.isNull() || category.isUndefined() ||
              categoryIds.contains(category.toString())))
            body.invalid(QStringLiteral("channels"));
        seen.insert(id);
        // A null or missing categoryId reads as the empty string, the same key the categories were
        // placed under, so channels without a category end up among them.
        placed[category.toString()].append(
            {id, false, position(entry, body, QStringLiteral("channels"))});
    }
    if (seen.size() != visibleIds.size())
        body.invalid(QStringLiteral("channels"));

    // Sorting waits until both lists are read, because the top level mixes categories and
    // channels: a channel at 0 comes before a category at 1. Only the order counts from here on.
    for (auto& entries : placed)
        std::sort(entries.begin(), entries.end(), displayedBefore);
    keepHiddenInPlace(placed, allCategories, allChannels, visibleIds);
    // Numbered afresh from 0 in every container: the order is what was asked
    // for, with the hidden channels in it.
    for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
        // One counter serves both kinds of entry in a container. A category at 10 and channels at
        // 20 and 25 become 0, 1 and 2.
        int next = 0;
        for (const auto& entry : it.value()) {
            if (entry.isCategory)
                ctx.channels.placeCategory(entry.id, next++);
            else
                ctx.channels.placeChannel(entry.id, it.key(), next++);
        }
    }
    layoutChanged(ctx, access.server.id);
    return ApiResponse::noContent();
}

} // namespace

void registerChannelRoutes(Router& router, ServiceContext& ctx) {
    // Adapts a plain handler function to what the router calls. The context is held by reference
    // and must outlive the router's use of these handlers; the function pointer is copied, as fn
    // is gone once bind returns.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    const QString base = QStringLiteral("/api/servers/{serverId}");
    // Under any one method the patterns differ in their number of segments, so "categories" and
    // "layout" do not compete with {channelId}. A new GET for a single channel would end that.
    router.get(base + "/channels", bind(listChannels));
    router.post(base + "/channels", bind(createChannel));
    router.patch(base + "/channels/{channelId}", bind(updateChannel));
    router.del(base + "/channels/{channelId}", bind(deleteChannel));
    router.get(base + "/channels/categories", bind(listCategories));
    router.post(base + "/channels/categories", bind(createCategory));
    router.patch(base + "/channels/categories/{categoryId}", bind(updateCategory));
    router.del(base + "/channels/categories/{categoryId}", bind(deleteCategory));
    router.put(base + "/channels/layout", bind(saveLayout));
}

} // namespace devservice
