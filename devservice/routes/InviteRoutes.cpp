#include "devservice/routes/InviteRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/ConversationPosting.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace devservice {

namespace {

const QString invalid = QStringLiteral("invites.request_invalid");
const QString CreateInvites = QStringLiteral("CreateInvites");
const QString ManageInvites = QStringLiteral("ManageInvites");

// The one lifetime a limited invite has; permanent ones have none.
constexpr int lifetimeHours = 24;
constexpr int maxUsesLimit = 1000;
constexpr int codeLength = 8;
// Letters and digits that cannot be mistaken for one another when read
// out or typed from a screen.
constexpr char codeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

[[noreturn]] void inviteNotFound() {
    notFound(QStringLiteral("invites.not_found"), QStringLiteral("Invite not found."));
}

QString newCode(ServiceContext& ctx) {
    auto* random = QRandomGenerator::system();
    for (;;) {
        QString code;
        for (int i = 0; i < codeLength; ++i)
            code.append(QLatin1Char(codeAlphabet[random->bounded(int(sizeof codeAlphabet) - 1)]));
        if (!ctx.invites.codeTaken(code))
            return code;
    }
}

InviteRecord makeInvite(ServiceContext& ctx, const QString& serverId, const QString& creatorId,
                        bool permanent, std::optional<int> maxUses) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    InviteRecord invite;
    invite.id = newId();
    invite.serverId = serverId;
    invite.code = newCode(ctx);
    invite.creatorId = creatorId;
    invite.createdAt = isoTime(now);
    if (!permanent)
        invite.expiresAt = isoTime(now.addSecs(lifetimeHours * 3600));
    invite.maxUses = maxUses;
    ctx.invites.create(invite);
    return *ctx.invites.byCode(invite.code);
}

// The invite behind a code as anyone may type it: unknown, malformed and
// deleted codes all answer the same.
InviteRecord inviteByCode(ServiceContext& ctx, const QString& code) {
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{1,64}$"));
    auto invite = shape.match(code).hasMatch() ? ctx.invites.byCode(code) : std::nullopt;
    if (!invite)
        inviteNotFound();
    return std::move(*invite);
}

// Refuses an invite that can no longer let anyone in.
void requireUsable(const InviteRecord& invite) {
    if (invite.expiredAt(nowIso()))
        throw ServiceError(410, QStringLiteral("invites.expired"),
                           QStringLiteral("This invite has expired."));
    if (invite.usedUp())
        throw ServiceError(410, QStringLiteral("invites.max_uses_exceeded"),
                           QStringLiteral("This invite can no longer be used."));
}

ApiResponse create(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, CreateInvites);
    const auto body = JsonBody::parse(request.body, invalid);
    const bool permanent = body.optionalBool("isUnlimited").value_or(false);
    // A permanent invite names no lifetime; a limited one names 24 hours or
    // leaves it to the default.
    const QJsonValue hours = body.object().value("expiresInHours");
    const bool hoursValid = permanent ? (hours.isUndefined() || hours.isNull())
                                      : (hours.isUndefined() ||
                                         (hours.isDouble() && hours.toDouble() == lifetimeHours));
    if (!hoursValid)
        badRequest(QStringLiteral("invites.expiry_invalid"),
                   QStringLiteral("An invite lasts 24 hours, or is permanent."),
                   QJsonObject{{"expiresInHours", lifetimeHours}});
    // Permanent invites are for those who also look after the invites.
    if (permanent)
        ctx.access.require(access, ManageInvites);
    std::optional<int> maxUses;
    const QJsonValue uses = body.object().value("maxUses");
    if (!uses.isUndefined() && !uses.isNull()) {
        const double n = uses.toDouble(-1);
        if (permanent || !uses.isDouble() || n != std::floor(n) || n < 1 || n > maxUsesLimit)
            badRequest(QStringLiteral("invites.max_uses_invalid"),
                       QStringLiteral("The invite usage limit is invalid."),
                       QJsonObject{{"min", 1}, {"max", maxUsesLimit}});
        maxUses = int(n);
    }
    return ApiResponse::json(
        makeInvite(ctx, access.server.id, request.userId, permanent, maxUses).toJson(), 201);
}

ApiResponse list(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, ManageInvites);
    QJsonArray out;
    for (const auto& invite : ctx.invites.forServer(access.server.id))
        out.append(invite.toJson());
    return ApiResponse::json(out);
}

ApiResponse remove(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, ManageInvites);
    const auto invite = ctx.invites.byId(access.server.id, request.param("inviteId"));
    if (!invite)
        inviteNotFound();
    ctx.invites.remove(invite->id);
    return ApiResponse::noContent();
}

ApiResponse preview(ServiceContext& ctx, const ApiRequest& request) {
    const auto invite = inviteByCode(ctx, request.param("code"));
    requireUsable(invite);
    const auto server = ctx.servers.byId(invite.serverId);
    if (!server)
        inviteNotFound();
    return ApiResponse::json(QJsonObject{{"code", invite.code},
                                         {"serverId", server->id},
                                         {"serverName", server->name},
                                         {"serverIconUrl", nullable(server->iconUrl)},
                                         {"memberCount", server->memberCount},
                                         {"expiresAt", invite.toJson().value("expiresAt")},
                                         {"maxUses", invite.toJson().value("maxUses")},
                                         {"useCount", invite.useCount}});
}

ApiResponse join(ServiceContext& ctx, const ApiRequest& request) {
    const auto invite = inviteByCode(ctx, request.param("code"));
    if (!ctx.servers.byId(invite.serverId))
        notFound(QStringLiteral("invites.server_not_found"),
                 QStringLiteral("The server behind this invite could not be found."));
    if (ctx.servers.isMember(invite.serverId, request.userId))
        conflict(QStringLiteral("invites.already_member"),
                 QStringLiteral("You are already a member of this server."));
    if (ctx.moderation.isBanned(invite.serverId, request.userId))
        forbidden(QStringLiteral("invites.server_banned"),
                  QStringLiteral("You are not allowed to join this server."));
    requireUsable(invite);
    // Counted where it is checked, so that two joins at the last use do
    // not both get in.
    if (!ctx.invites.countUse(invite.id))
        throw ServiceError(410, QStringLiteral("invites.max_uses_exceeded"),
                           QStringLiteral("This invite can no longer be used."));
    ctx.servers.addMember(invite.serverId, request.userId);
    broadcast::serverChanged(ctx, invite.serverId, QStringLiteral("ServerMembersChanged"));
    const auto access = ctx.access.server(invite.serverId, request.userId);
    return ApiResponse::json(access.server.toJson(access.list()));
}

// The target of a direct-message invite, refused in the words of invites.
UserRecord inviteTarget(ServiceContext& ctx, const ApiRequest& request, const QString& serverId) {
    const auto body = JsonBody::parse(request.body, invalid);
    const QString targetId = body.object().value("targetUserId").toString();
    const QString invalidTarget = QStringLiteral("invites.target_user_invalid");
    if (!looksLikeId(targetId) || targetId == request.userId)
        badRequest(invalidTarget, QStringLiteral("The selected user is not eligible."));
    const auto target = ctx.users.byId(targetId);
    if (!target)
        notFound(QStringLiteral("invites.target_user_not_found"),
                 QStringLiteral("The selected user could not be found."));
    if (target->isBot)
        badRequest(invalidTarget, QStringLiteral("The selected user is not eligible."));
    if (ctx.servers.isMember(serverId, target->id))
        conflict(QStringLiteral("invites.target_already_member"),
                 QStringLiteral("The selected user is already in the server."));
    return *target;
}

ApiResponse directInvite(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, CreateInvites);
    const auto target = inviteTarget(ctx, request, access.server.id);
    // The rules of direct messages, in the words of invites.
    if (ctx.friends.blockedEitherWay(request.userId, target.id))
        forbidden(QStringLiteral("invites.direct_message_blocked"),
                  QStringLiteral("An invite message cannot be sent to this user."));
    const bool friends = ctx.friends.areFriends(request.userId, target.id);
    if (!friends && !target.allowDirectMessagesFromNonFriends)
        forbidden(QStringLiteral("invites.direct_message_disabled"),
                  QStringLiteral("The target user does not accept direct messages."));

    const auto invite = makeInvite(ctx, access.server.id, request.userId, false, std::nullopt);
    const auto opened = conversations::openDirect(ctx, request.userId, target.id, friends);
    MessageRecord message;
    message.id = newId();
    message.conversationId = opened.id;
    message.authorId = request.userId;
    message.content = QStringLiteral("parlevo-invite:") + invite.code;
    message.createdAt = nowIso();
    conversations::post(ctx, *ctx.conversations.byId(opened.id), message);
    return ApiResponse::json(
        QJsonObject{{"invite", invite.toJson()}, {"conversationId", opened.id}}, 201);
}

} // namespace

void registerInviteRoutes(Router& router, ServiceContext& ctx) {
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    const QString base = QStringLiteral("/api/servers/{serverId}/invites");
    router.post(base, bind(create));
    router.get(base, bind(list));
    router.del(base + "/{inviteId}", bind(remove));
    router.post(base + "/direct-messages", bind(directInvite));
    router.get(QStringLiteral("/api/invites/{code}"), bind(preview));
    router.post(QStringLiteral("/api/invites/{code}/join"), bind(join));
}

} // namespace devservice
