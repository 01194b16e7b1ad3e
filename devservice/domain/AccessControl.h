#pragma once

#include "devservice/domain/Records.h"

#include <QHash>
#include <QSet>

namespace devservice {

class Database;
class ServerStore;
class RoleStore;
class OverrideStore;
class ChannelStore;

// What one member may do in one server.
struct ServerAccess {
    ServerRecord server;
    QString userId;
    bool isOwner = false;
    QSet<QString> permissions; // already expanded for owners and administrators
    QSet<QString> roleIds;
    int topPosition = 0; // of the highest non-default role; owners rank above all

    bool has(const QString& permission) const { return permissions.contains(permission); }
    QStringList list() const;
};

// One visible channel with the caller's access to its server and to it.
struct ChannelAccess {
    ChannelRecord channel;
    ServerAccess server;
    QSet<QString> permissions;
};

// Computes permissions from roles and overrides and enforces them. Servers
// that the caller does not belong to answer 404, so their existence is not
// revealed.
class AccessControl {
public:
    AccessControl(Database& db, ServerStore& servers, RoleStore& roles, ChannelStore& channels,
                  OverrideStore& overrides);

    ServerAccess server(const QString& serverId, const QString& userId);
    void require(const ServerAccess& access, const QString& permission);

    QSet<QString> channelPermissions(const ServerAccess& access, const ChannelRecord& channel);
    QSet<QString> channelPermissions(const ServerAccess& access, const ChannelRecord& channel,
                                     const QHash<QString, QList<OverrideRecord>>& overrides);
    static void requireChannel(const QSet<QString>& channelPermissions, const QString& permission);
    // What the member holds in a category by its own rules, before any of
    // its channels' rules; without ViewChannel the category is hidden.
    QSet<QString> categoryPermissions(const ServerAccess& access, const QString& categoryId);

    // A channel by id with the caller's access to its server; 404 when the
    // channel is unknown or not visible to the caller.
    ChannelAccess channel(const QString& channelId, const QString& userId);

    // Role hierarchy: may the actor manage a role at this position?
    static bool outranks(const ServerAccess& actor, int position);
    // May the actor act on this member? The owner stands above everyone
    // else; anyone else only above members whose top role is below theirs,
    // never above the owner. Nobody outranks themselves.
    bool outranksMember(const ServerAccess& actor, const QString& userId);
    int topPositionOf(const QString& serverId, const QString& userId);

private:
    ServerAccess computeServer(const QString& serverId, const QString& userId);
    ChannelAccess computeChannel(const QString& channelId, const QString& userId);
    void dropStaleAnswers();
    // The remembered answer for (id, user), else the computed one, kept. A
    // refusal throws before anything is kept.
    template <typename Access>
    Access remembered(QHash<QString, Access>& answers, const QString& id, const QString& userId,
                      Access (AccessControl::*compute)(const QString&, const QString&));

    Database& m_db;
    ServerStore& m_servers;
    RoleStore& m_roles;
    ChannelStore& m_channels;
    OverrideStore& m_overrides;
    // Granted access by "id/user", kept while the database's access
    // generation holds; refusals are always worked out afresh. Every message
    // sent asks the same question, and working it out takes six queries.
    QHash<QString, ServerAccess> m_servedServers;
    QHash<QString, ChannelAccess> m_servedChannels;
    quint64 m_answeredGeneration = 0;
};

} // namespace devservice
