#include "devservice/routes/ServerRoutes.h"

#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/domain/ServerSetup.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/RouteHelpers.h"

#include <QJsonArray>

namespace devservice {

namespace {

constexpr int maxServerName = 100;

QString serverName(const JsonBody& body) {
    // Absent and null names get the same code as blank or overlong ones, so clients handle one
    // error. A value of another type is left to requireName, which reports the field.
    if (!body.has("name") || body.isNull("name"))
        badRequest(QStringLiteral("moderation.server_name_required"),
                   QStringLiteral("The server name is required."));
    return requireName(body, QStringLiteral("name"), maxServerName,
                       QStringLiteral("moderation.server_name_required"));
}

// Takes the record by value because the stored status is overwritten with the one presence shows
// to others.
QJsonObject memberJson(ServiceContext& ctx, MemberRecord member) {
    member.status = ctx.presence.shownStatus(member.userId, member.status, member.isBot);
    return member.toJson();
}

ApiResponse listServers(ServiceContext& ctx, const ApiRequest& request) {
    QJsonArray list;
    for (const auto& server : ctx.servers.forUser(request.userId))
        list.append(server.toJson(ctx.access.server(server.id, request.userId).list()));
    return ApiResponse::json(list);
}

ApiResponse getServer(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    return ApiResponse::json(access.server.toJson(access.list()));
}

ApiResponse create(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, QStringLiteral("servers.request_invalid"));
    const auto server = createServer(ctx, request.userId, serverName(body));
    // Access is loaded after creation, so the answer reflects the caller's standing in the new
    // server.
    const auto access = ctx.access.server(server.id, request.userId);
    return ApiResponse::json(access.server.toJson(access.list()), 201);
}

ApiResponse update(ServiceContext& ctx, const ApiRequest& request) {
    auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, permissions::ManageServerSettings);
    const auto body = JsonBody::parse(request.body, QStringLiteral("servers.request_invalid"));
    if (body.has("name"))
        ctx.servers.rename(access.server.id, serverName(body));
    broadcast::serverAndMembers(ctx, access.server.id, QStringLiteral("ServerUpdated"));
    access = ctx.access.server(access.server.id, request.userId);
    return ApiResponse::json(access.server.toJson(access.list()));
}

ApiResponse remove(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    if (!access.isOwner)
        forbidden(QStringLiteral("servers.owner_required"),
                  QStringLiteral("Only the owner can delete the server."));
    // Members who do not have the server open hear of it too: it leaves
    // their server lists.
    broadcast::serverAndMembers(ctx, access.server.id, QStringLiteral("ServerRemoved"));
    for (const auto& userId : ctx.servers.memberIds(access.server.id))
        ctx.events.revoke(access.server.id, userId);
    ctx.servers.remove(access.server.id);
    return ApiResponse::noContent();
}

ApiResponse leave(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    // A server keeps its owner, who can delete it but not leave it.
    if (access.isOwner)
        badRequest(QStringLiteral("moderation.owner_cannot_leave"),
                   QStringLiteral("The owner cannot leave the server."));
    ctx.servers.removeMember(access.server.id, request.userId);
    // The caller is no longer a member at this point, so the event is addressed to them directly,
    // and before their event access is revoked. The members who remain get the broadcast that
    // follows.
    broadcast::user(ctx, request.userId, QStringLiteral("ServerRemoved"),
                    {{"serverId", access.server.id}});
    ctx.events.revoke(access.server.id, request.userId);
    broadcast::serverChanged(ctx, access.server.id, QStringLiteral("ServerMembersChanged"));
    return ApiResponse::noContent();
}

ApiResponse mentionPreference(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    const auto body = JsonBody::parse(request.body, QStringLiteral("servers.request_invalid"));
    const auto enabled = body.optionalBool("mentionsEnabled");
    // The flag has no default: leaving it out is an error, so an empty body cannot change the
    // preference.
    if (!enabled)
        body.invalid(QStringLiteral("mentionsEnabled"));
    ctx.servers.setMentionsEnabled(access.server.id, request.userId, *enabled);
    return ApiResponse::json(
        QJsonObject{{"userId", request.userId}, {"mentionsEnabled", *enabled}});
}

ApiResponse members(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    QJsonArray list;
    for (const auto& member : ctx.servers.members(access.server.id))
        list.append(memberJson(ctx, member));
    return ApiResponse::json(list);
}

// Pages through the members with a cursor that encodes the user id of the last member shown. A
// page has 120 entries unless the query asks for another size, up to 200.
ApiResponse memberDirectory(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    const QString invalidCursor = QStringLiteral("moderation.member_list_cursor_invalid");
    const int limit = queryLimit(request.queryValue("limit"), 120, 200,
                                 QStringLiteral("moderation.request_invalid"));
    QString after;
    const QString cursor = request.queryValue("cursor");
    if (!cursor.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            cursor.toLatin1(),
            QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        // Characters outside the URL-safe alphabet abort the decoding. An empty result is refused
        // too, as it would restart the list from the beginning.
        if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > 64)
            badRequest(invalidCursor, QStringLiteral("The cursor is invalid."));
        after = QString::fromUtf8(decoded.decoded);
    }
    // One member more than asked for is fetched to learn whether another page exists, without a
    // separate count.
    const auto page = ctx.servers.memberPage(access.server.id, after, limit + 1);
    QJsonArray list;
    for (qsizetype i = 0; i < page.size() && i < limit; ++i)
        list.append(memberJson(ctx, page.at(i)));
    QJsonValue next = QJsonValue::Null;
    // With a limit of 2 and a, b, c fetched, a and b are shown and the cursor names b, so the next
    // page starts at c. Naming c would skip it. When nothing is left over, the cursor stays null,
    // which ends the list.
    if (page.size() > limit)
        next = QString::fromLatin1(page.at(limit - 1).userId.toUtf8().toBase64(
            QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return ApiResponse::json(QJsonObject{{"members", list}, {"nextCursor", next}});
}

ApiResponse readStates(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    // The overrides of the whole server are loaded once and reused for each channel in the loop.
    const auto overrides = ctx.overrides.forServer(access.server.id);
    QJsonArray list;
    for (const auto& channel : ctx.channels.channels(access.server.id)) {
        // Channels the caller cannot view are left out altogether, so the answer does not reveal
        // their ids.
        if (channel.type == QLatin1String("text") &&
            ctx.access.channelPermissions(access, channel, overrides)
                .contains(permissions::ViewChannel))
            list.append(ctx.readStates.snapshot(request.userId, channel.id).toJson());
    }
    return ApiResponse::json(list);
}

} // namespace

void registerServerRoutes(Router& router, ServiceContext& ctx) {
    // The returned handlers hold ctx by reference and outlive this call, so ctx must live as long
    // as the router uses them.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    router.get("/api/servers", bind(listServers));
    router.post("/api/servers", bind(create));
    router.get("/api/servers/{serverId}", bind(getServer));
    router.patch("/api/servers/{serverId}", bind(update));
    router.del("/api/servers/{serverId}", bind(remove));
    router.del("/api/servers/{serverId}/membership", bind(leave));
    router.put("/api/servers/{serverId}/membership/mentions", bind(mentionPreference));
    router.get("/api/servers/{serverId}/members", bind(members));
    router.get("/api/servers/{serverId}/members/directory", bind(memberDirectory));
    router.get("/api/servers/{serverId}/read-states", bind(readStates));
}

} // namespace devservice
