#pragma once

#include <QJsonObject>
#include <QString>

namespace devservice {

struct ServiceContext;

// Queues hub events for the groups that should hear of a change.
namespace broadcast {

// Everyone in the server's group, e.g. { serverId } structure events.
void server(ServiceContext& ctx, const QString& serverId, const QString& target,
            const QJsonObject& payload);
// Structure change of a server: the event named with payload { serverId }.
void serverChanged(ServiceContext& ctx, const QString& serverId, const QString& target);
// Everyone who can see the channel, in its server group or its own group.
void channel(ServiceContext& ctx, const QString& serverId, const QString& channelId,
             const QString& target, const QJsonObject& payload, const QString& excludeUserId = {});
// The user's own connections and everyone who shares a server with them.
void aroundUser(ServiceContext& ctx, const QString& userId, const QString& target,
                const QJsonObject& payload);
void user(ServiceContext& ctx, const QString& userId, const QString& target,
          const QJsonObject& payload);

} // namespace broadcast
} // namespace devservice
