#include "devservice/routes/ModerationRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/RouteHelpers.h"

#include <QJsonArray>

#include <cmath>

namespace devservice {

namespace {

const QString invalid = QStringLiteral("moderation.request_invalid");
const QString KickMembers = QStringLiteral("KickMembers");
const QString MuteMembers = QStringLiteral("MuteMembers");
const QString BanMembers = QStringLiteral("BanMembers");
const QString TimeoutMembers = QStringLiteral("TimeoutMembers");
// Four weeks: the longest timeout, preset or custom.
constexpr int maxTimeoutMinutes = 40320;
constexpr int maxReasonLength = 512;

// The caller's access to the server, once they may act with `permission`
// on the member or person named in the path.
ServerAccess actorOn(ServiceContext& ctx, const ApiRequest& request, const QString& permission) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, permission);
    const QString targetId = request.param("userId");
    if (targetId == request.userId)
        badRequest(QStringLiteral("moderation.self_target_invalid"),
                   QStringLiteral("You cannot moderate yourself."));
    if (!ctx.access.outranksMember(access, targetId))
        forbidden(QStringLiteral("moderation.hierarchy_violation"),
                  QStringLiteral("That member is not below your highest role."));
    return access;
}

MemberRecord memberOf(ServiceContext& ctx, const ServerAccess& access, const QString& userId) {
    auto member = ctx.servers.member(access.server.id, userId);
    if (!member)
        notFound(QStringLiteral("moderation.member_not_found"),
                 QStringLiteral("Member not found."));
    return *member;
}

// A trimmed reason, empty for none.
QString reasonOf(const JsonBody& body) {
    const QJsonValue value = body.object().value("reason");
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        body.invalid(QStringLiteral("reason"));
    const QString reason = value.toString().trimmed();
    if (reason.size() > maxReasonLength)
        badRequest(QStringLiteral("moderation.reason_too_long"),
                   QStringLiteral("The reason is too long."),
                   QJsonObject{{"maxLength", maxReasonLength}});
    return reason;
}

// Takes the member out of the server, out of its voice room first, and
// tells them and those who remain.
void removeFromServer(ServiceContext& ctx, const QString& serverId, const QString& userId) {
    const auto seat = ctx.voice.seatOf(userId);
    if (seat && seat->serverId == serverId) {
        ctx.voice.unseat(userId);
        broadcast::channel(ctx, serverId, seat->channelId, QStringLiteral("VoiceStateChanged"),
                           {{"action", QStringLiteral("left")},
                            {"channelId", seat->channelId},
                            {"userId", userId}});
    }
    ctx.servers.removeMember(serverId, userId);
    broadcast::user(ctx, userId, QStringLiteral("ServerRemoved"), {{"serverId", serverId}});
    ctx.events.revoke(serverId, userId);
    broadcast::serverChanged(ctx, serverId, QStringLiteral("ServerMembersChanged"));
}

// The server's group and the member's own connections, which hear of it
// even when the server is not open.
void aboutMember(ServiceContext& ctx, const QString& serverId, const QString& userId,
                 const QString& target, const QJsonObject& payload) {
    ctx.events.post({{groups::server(serverId), groups::user(userId)}, target, payload, {}, {}});
}

ApiResponse kick(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = actorOn(ctx, request, KickMembers);
    const auto target = memberOf(ctx, access, request.param("userId"));
    removeFromServer(ctx, access.server.id, target.userId);
    ctx.moderation.record(access.server.id, request.userId, target.userId, QStringLiteral("kick"),
                          {});
    return ApiResponse::noContent();
}

ApiResponse mute(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = actorOn(ctx, request, MuteMembers);
    const auto target = memberOf(ctx, access, request.param("userId"));
    const auto body = JsonBody::parse(request.body, invalid);
    const auto muted = body.optionalBool("isMuted");
    if (!muted)
        body.invalid(QStringLiteral("isMuted"));
    if (*muted == target.isMuted)
        return ApiResponse::noContent();
    ctx.servers.setMuted(access.server.id, target.userId, *muted);
    broadcast::user(ctx, target.userId, QStringLiteral("ServerMuteStateChanged"),
                    {{"serverId", access.server.id}, {"isMuted", *muted}});
    broadcast::serverChanged(ctx, access.server.id, QStringLiteral("ServerMembersChanged"));
    ctx.moderation.record(access.server.id, request.userId, target.userId,
                          *muted ? QStringLiteral("mute") : QStringLiteral("unmute"), {});
    return ApiResponse::noContent();
}

[[noreturn]] void timeoutInvalid() {
    badRequest(QStringLiteral("moderation.timeout_duration_invalid"),
               QStringLiteral("Give either a duration of 1 to %1 minutes or a future end time "
                              "within that span.")
                   .arg(maxTimeoutMinutes),
               QJsonObject{{"min", 1}, {"max", maxTimeoutMinutes}});
}

// The end of the timeout a body asks for: a preset length or a custom end,
// exactly one of them.
QDateTime timeoutEnd(const JsonBody& body, const QDateTime& now) {
    const QJsonValue minutes = body.object().value("durationMinutes");
    const QJsonValue until = body.object().value("untilUtc");
    const bool hasMinutes = !minutes.isUndefined() && !minutes.isNull();
    const bool hasUntil = !until.isUndefined() && !until.isNull();
    if (hasMinutes == hasUntil)
        timeoutInvalid();
    if (hasMinutes) {
        const double n = minutes.toDouble(-1);
        if (!minutes.isDouble() || n != std::floor(n) || n < 1 || n > maxTimeoutMinutes)
            timeoutInvalid();
        return now.addSecs(qint64(n) * 60);
    }
    const QDateTime end = until.isString() ? parseIso(until.toString()) : QDateTime();
    if (!end.isValid() || end <= now || end > now.addSecs(qint64(maxTimeoutMinutes) * 60))
        timeoutInvalid();
    return end.toUTC();
}

void announceTimeout(ServiceContext& ctx, const QString& serverId, const QString& userId,
                     const QString& until) {
    aboutMember(ctx, serverId, userId, QStringLiteral("ServerTimeoutStateChanged"),
                {{"serverId", serverId}, {"userId", userId}, {"timedOutUntil", nullable(until)}});
}

ApiResponse applyTimeout(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = actorOn(ctx, request, TimeoutMembers);
    const auto target = memberOf(ctx, access, request.param("userId"));
    const auto body = JsonBody::parse(request.body, invalid);
    const QString until = isoTime(timeoutEnd(body, QDateTime::currentDateTimeUtc()));
    const QString reason = reasonOf(body);
    ctx.servers.setTimedOutUntil(access.server.id, target.userId, until);
    announceTimeout(ctx, access.server.id, target.userId, until);
    ctx.moderation.record(access.server.id, request.userId, target.userId,
                          QStringLiteral("timeout"), reason);
    return ApiResponse::noContent();
}

ApiResponse clearTimeout(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = actorOn(ctx, request, TimeoutMembers);
    const auto target = memberOf(ctx, access, request.param("userId"));
    if (target.timedOutUntil.isEmpty())
        return ApiResponse::noContent();
    // A timeout that ran out is cleared quietly: it ended without anyone.
    const bool running = parseIso(target.timedOutUntil) > QDateTime::currentDateTimeUtc();
    ctx.servers.setTimedOutUntil(access.server.id, target.userId, {});
    announceTimeout(ctx, access.server.id, target.userId, {});
    if (running)
        ctx.moderation.record(access.server.id, request.userId, target.userId,
                              QStringLiteral("timeout_cleared"), {});
    return ApiResponse::noContent();
}

ApiResponse ban(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = actorOn(ctx, request, BanMembers);
    const auto target = memberOf(ctx, access, request.param("userId"));
    const auto body = JsonBody::parse(request.body, invalid);
    // Lifting has its own request; a body saying otherwise is a mistake.
    if (body.optionalBool("isActive").value_or(true) != true)
        body.invalid(QStringLiteral("isActive"));
    const QString reason = reasonOf(body);
    ctx.moderation.ban(access.server.id, target.userId, request.userId, reason);
    aboutMember(ctx, access.server.id, target.userId, QStringLiteral("ServerBanStateChanged"),
                {{"serverId", access.server.id}, {"userId", target.userId}, {"isActive", true}});
    removeFromServer(ctx, access.server.id, target.userId);
    ctx.moderation.record(access.server.id, request.userId, target.userId, QStringLiteral("ban"),
                          reason);
    return ApiResponse::noContent();
}

ApiResponse liftBan(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = actorOn(ctx, request, BanMembers);
    const QString targetId = request.param("userId");
    if (!ctx.moderation.lift(access.server.id, targetId))
        notFound(QStringLiteral("moderation.ban_not_found"),
                 QStringLiteral("There is no ban of this user."));
    broadcast::server(ctx, access.server.id, QStringLiteral("ServerBanStateChanged"),
                      {{"serverId", access.server.id}, {"userId", targetId}, {"isActive", false}});
    ctx.moderation.record(access.server.id, request.userId, targetId, QStringLiteral("ban_lifted"),
                          {});
    return ApiResponse::noContent();
}

// Those who see the log and the bans: whoever may moderate or manage roles.
ServerAccess overseer(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    for (const auto& name :
         {permissions::ManageRoles, KickMembers, MuteMembers, BanMembers, TimeoutMembers}) {
        if (access.has(name))
            return access;
    }
    ctx.access.require(access, BanMembers);
    return access;
}

int pageLimit(const ApiRequest& request) {
    return queryLimit(request.queryValue(QStringLiteral("limit")), 100, 200,
                      QStringLiteral("moderation.limit_invalid"));
}

[[noreturn]] void cursorInvalid() {
    badRequest(QStringLiteral("moderation.cursor_invalid"),
               QStringLiteral("The page cursor is invalid."));
}

ApiResponse logs(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = overseer(ctx, request);
    const auto entries = ctx.moderation.log(
        access.server.id, request.queryValue(QStringLiteral("before")), pageLimit(request));
    if (!entries)
        cursorInvalid();
    QJsonArray list;
    for (const auto& entry : *entries)
        list.append(entry.toJson());
    return ApiResponse::json(list);
}

ApiResponse bans(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = overseer(ctx, request);
    const auto found = ctx.moderation.bans(
        access.server.id, request.queryValue(QStringLiteral("before")), pageLimit(request));
    if (!found)
        cursorInvalid();
    QJsonArray list;
    for (const auto& entry : *found)
        list.append(entry.toJson());
    return ApiResponse::json(list);
}

} // namespace

void registerModerationRoutes(Router& router, ServiceContext& ctx) {
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    const QString member = QStringLiteral("/api/servers/{serverId}/members/{userId}");
    router.del(member, bind(kick));
    router.put(member + "/mute", bind(mute));
    router.put(member + "/timeout", bind(applyTimeout));
    router.del(member + "/timeout", bind(clearTimeout));
    router.put(member + "/ban", bind(ban));
    router.del(member + "/ban", bind(liftBan));
    router.get(QStringLiteral("/api/servers/{serverId}/moderation/logs"), bind(logs));
    router.get(QStringLiteral("/api/servers/{serverId}/bans"), bind(bans));
}

} // namespace devservice
