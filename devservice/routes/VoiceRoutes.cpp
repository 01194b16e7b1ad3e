#include "devservice/routes/VoiceRoutes.h"

#include "devservice/auth/SecretFile.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"

#include <QJsonArray>

namespace devservice {

namespace {

const QString voiceType = QStringLiteral("voice");

// No media server runs beside this service. Joins answer with where a local
// LiveKit development server listens by default and an opaque token, so the
// room bookkeeping works whether or not one is started.
const QString mediaServerUrl = QStringLiteral("ws://127.0.0.1:7880");

// Tells everyone who can see the room that the user came in or went out.
void announce(ServiceContext& ctx, const VoiceSeat& room, const QString& userId, bool joined) {
    QJsonObject payload{{"action", joined ? QStringLiteral("joined") : QStringLiteral("left")},
                        {"channelId", room.channelId},
                        {"userId", userId}};
    if (const auto user = ctx.users.byId(userId)) {
        payload.insert("displayName", user->displayName);
        payload.insert("avatarUrl", nullable(user->avatarUrl));
    }
    broadcast::channel(ctx, room.serverId, room.channelId, QStringLiteral("VoiceStateChanged"),
                       payload);
}

// Seats the user in the room, out of the one they were in. Answers the room
// they left, if any; a user already there stays put and nobody is told.
std::optional<VoiceSeat> takeSeat(ServiceContext& ctx, const QString& userId,
                                  const ChannelRecord& room) {
    const auto from = ctx.voice.seatOf(userId);
    if (from && from->channelId == room.id)
        return std::nullopt;
    ctx.voice.seat(userId, room.serverId, room.id);
    if (from)
        announce(ctx, *from, userId, false);
    announce(ctx, {room.serverId, room.id}, userId, true);
    return from;
}

ApiResponse join(ServiceContext& ctx, const ApiRequest& request) {
    ChannelAccess access;
    try {
        access = ctx.access.channel(request.param("channelId"), request.userId);
    } catch (const ServiceError&) {
        notFound(QStringLiteral("voice.channel_not_found"),
                 QStringLiteral("Voice channel not found."));
    }
    const auto& channel = access.channel;
    if (channel.type != voiceType)
        badRequest(QStringLiteral("voice.channel_type_invalid"),
                   QStringLiteral("The channel is not a voice channel."));
    AccessControl::requireChannel(access.permissions, permissions::Connect);
    const auto member = ctx.servers.member(channel.serverId, request.userId);
    if (!member)
        notFound(QStringLiteral("voice.channel_not_found"),
                 QStringLiteral("Voice channel not found."));
    if (!member->timedOutUntil.isEmpty() &&
        parseIso(member->timedOutUntil) > QDateTime::currentDateTimeUtc())
        forbidden(QStringLiteral("voice.join_blocked_by_timeout"),
                  QStringLiteral("You cannot join voice while timed out."));

    QJsonArray participants;
    for (const auto& p : ctx.voice.inChannel(channel.id)) {
        if (p.userId != request.userId)
            participants.append(p.toJson());
    }
    takeSeat(ctx, request.userId, channel);
    return ApiResponse::json(
        QJsonObject{{"token", randomToken(24)},
                    {"url", mediaServerUrl},
                    {"participants", participants},
                    {"canPublishMicrophone",
                     access.permissions.contains(permissions::Speak) && !member->isMuted},
                    {"canShareScreen", access.permissions.contains(permissions::Stream)}});
}

// Leaving a room one is not in (any more) succeeds too: clients retry
// leaves that failed, and a move may have taken them elsewhere meanwhile.
ApiResponse leave(ServiceContext& ctx, const ApiRequest& request) {
    const auto seat = ctx.voice.seatOf(request.userId);
    if (seat && seat->channelId == request.param("channelId")) {
        ctx.voice.unseat(request.userId);
        announce(ctx, *seat, request.userId, false);
    }
    return ApiResponse::noContent();
}

ApiResponse voiceState(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    const auto overrides = ctx.overrides.forServer(access.server.id);
    const auto seated = ctx.voice.participants(access.server.id);
    QJsonArray list;
    for (const auto& channel : ctx.channels.channels(access.server.id)) {
        if (channel.type != voiceType || !ctx.access.channelPermissions(access, channel, overrides)
                                              .contains(permissions::ViewChannel))
            continue;
        QJsonArray participants;
        for (const auto& p : seated.value(channel.id))
            participants.append(p.toJson());
        list.append(QJsonObject{{"channelId", channel.id}, {"participants", participants}});
    }
    return ApiResponse::json(list);
}

bool sees(ServiceContext& ctx, const ServerAccess& access, const ChannelRecord& channel) {
    return ctx.access.channelPermissions(access, channel).contains(permissions::ViewChannel);
}

// A moderator (or the member themselves) sends someone in a voice room of
// the server to another of its rooms; the moved user's client follows.
ApiResponse moveMember(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    const QString& serverId = access.server.id;
    ctx.access.require(access, permissions::MoveMembers);
    const QString targetId = request.param("userId");
    if (!ctx.servers.isMember(serverId, targetId))
        notFound(QStringLiteral("moderation.member_not_found"),
                 QStringLiteral("Member not found."));
    if (targetId != request.userId && !ctx.access.outranksMember(access, targetId))
        forbidden(QStringLiteral("moderation.hierarchy_violation"),
                  QStringLiteral("That member is not below your highest role."));

    const auto body = JsonBody::parse(request.body, QStringLiteral("moderation.request_invalid"));
    const auto destination = ctx.channels.channel(body.string("channelId"));
    if (!destination || destination->serverId != serverId || !sees(ctx, access, *destination))
        notFound(QStringLiteral("moderation.move_target_channel_not_found"),
                 QStringLiteral("The destination voice channel was not found."));
    if (destination->type != voiceType)
        badRequest(QStringLiteral("moderation.move_target_channel_invalid"),
                   QStringLiteral("The destination is not a voice channel."));
    // A room the member could not enter themselves is no place to send them.
    const auto targetPermissions =
        ctx.access.channelPermissions(ctx.access.server(serverId, targetId), *destination);
    if (!targetPermissions.contains(permissions::ViewChannel) ||
        !targetPermissions.contains(permissions::Connect))
        badRequest(QStringLiteral("moderation.move_target_channel_invalid"),
                   QStringLiteral("The member cannot enter that voice channel."));

    // Someone in a room the mover cannot see is, as far as they know, not in voice.
    const auto seat = ctx.voice.seatOf(targetId);
    const auto source = seat ? ctx.channels.channel(seat->channelId) : std::nullopt;
    if (!seat || seat->serverId != serverId || !source || !sees(ctx, access, *source))
        badRequest(QStringLiteral("moderation.move_target_member_not_in_voice"),
                   QStringLiteral("The member is not in a voice channel of this server."));
    if (takeSeat(ctx, targetId, *destination))
        broadcast::user(ctx, targetId, QStringLiteral("VoiceChannelMoveRequested"),
                        {{"fromChannelId", seat->channelId}, {"toChannelId", destination->id}});
    return ApiResponse::noContent();
}

} // namespace

void registerVoiceRoutes(Router& router, ServiceContext& ctx) {
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    router.post("/api/channels/{channelId}/voice/join", bind(join));
    router.post("/api/channels/{channelId}/voice/leave", bind(leave));
    router.get("/api/servers/{serverId}/voice-state", bind(voiceState));
    router.put("/api/servers/{serverId}/members/{userId}/voice-channel", bind(moveMember));
}

} // namespace devservice
