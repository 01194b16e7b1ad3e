#include "devservice/routes/Broadcasts.h"

#include "devservice/core/ServiceContext.h"

namespace devservice::broadcast {

void server(ServiceContext& ctx, const QString& serverId, const QString& target,
            const QJsonObject& payload) {
    ctx.events.post({{groups::server(serverId)}, target, payload, {}, {}});
}

void serverChanged(ServiceContext& ctx, const QString& serverId, const QString& target) {
    server(ctx, serverId, target, QJsonObject{{"serverId", serverId}});
}

void channel(ServiceContext& ctx, const QString& serverId, const QString& channelId,
             const QString& target, const QJsonObject& payload, const QString& excludeUserId) {
    ctx.events.post({{groups::server(serverId), groups::channel(channelId)},
                     target,
                     payload,
                     excludeUserId,
                     channelId});
}

void aroundUser(ServiceContext& ctx, const QString& userId, const QString& target,
                const QJsonObject& payload) {
    QStringList targets{groups::user(userId)};
    for (const auto& server : ctx.servers.forUser(userId))
        targets.append(groups::server(server.id));
    ctx.events.post({targets, target, payload, {}, {}});
}

void user(ServiceContext& ctx, const QString& userId, const QString& target,
          const QJsonObject& payload) {
    ctx.events.post({{groups::user(userId)}, target, payload, {}, {}});
}

} // namespace devservice::broadcast
