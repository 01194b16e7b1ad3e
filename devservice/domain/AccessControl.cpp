/*
 * Works out what a user may see and do in a server, channel or category, and who outranks whom.
 * Role permissions form the base set, and overrides of the category and then the channel are laid
 * over it; owners and administrators skip the overrides. server() and channel() remember their
 * results until the database's access generation moves, so any write that affects rights must go
 * through the counting methods of Database. Users who may not see a place get the same error as
 * for one that does not exist.
 */
#include "devservice/domain/AccessControl.h"

#include "devservice/db/Database.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/ServiceError.h"
#include "devservice/store/ChannelStore.h"
#include "devservice/store/OverrideStore.h"
#include "devservice/store/RoleStore.h"
#include "devservice/store/ServerStore.h"

#include <climits>

namespace devservice {

namespace {

// Enough for every member of a large demo workspace in every channel; past
// it the answers are dropped wholesale rather than tracked by age.
constexpr qsizetype maxAnswers = 20000;

QString answerKey(const QString& id, const QString& userId) {
    return id + QLatin1Char('/') + userId;
}

QSet<QString> allPermissions() {
    const auto& names = permissions::all();
    return QSet<QString>(names.begin(), names.end());
}

void apply(QSet<QString>& set, const OverrideRecord& o) {
    // Deny goes first, so a name listed in both ends up allowed.
    for (const auto& name : o.deny)
        set.remove(name);
    for (const auto& name : o.allow)
        set.insert(name);
}

// Everyone first, then the member's roles together, then the member: the
// more specific rule wins.
void applySurface(QSet<QString>& set, const QList<OverrideRecord>& overrides,
                  const QSet<QString>& roleIds, const QString& userId) {
    for (const auto& o : overrides) {
        if (o.targetType == QLatin1String("Everyone"))
            apply(set, o);
    }
    // Role rules are collected before they are applied, so the order of the roles does not matter:
    // if one role denies ViewChannel and another allows it, the member has it. A Member rule
    // denying it afterwards still takes it away.
    QSet<QString> allow, deny;
    for (const auto& o : overrides) {
        if (o.targetType == QLatin1String("Role") && roleIds.contains(o.targetRoleId)) {
            deny.unite(QSet<QString>(o.deny.begin(), o.deny.end()));
            allow.unite(QSet<QString>(o.allow.begin(), o.allow.end()));
        }
    }
    set.subtract(deny);
    set.unite(allow);
    for (const auto& o : overrides) {
        if (o.targetType == QLatin1String("Member") && o.targetUserId == userId)
            apply(set, o);
    }
}

} // namespace

QStringList ServerAccess::list() const {
    return permissions::ordered(permissions);
}

AccessControl::AccessControl(Database& db, ServerStore& servers, RoleStore& roles,
                             ChannelStore& channels, OverrideStore& overrides)
    : m_db(db)
    , m_servers(servers)
    , m_roles(roles)
    , m_channels(channels)
    , m_overrides(overrides) {}

void AccessControl::dropStaleAnswers() {
    // Both hashes are emptied together because channel answers contain a server answer. Exactly
    // 20000 entries are still kept; the next call that finds more starts over.
    if (m_answeredGeneration != m_db.accessGeneration() ||
        m_servedServers.size() + m_servedChannels.size() > maxAnswers) {
        m_servedServers.clear();
        m_servedChannels.clear();
        m_answeredGeneration = m_db.accessGeneration();
    }
}

template <typename Access>
Access AccessControl::remembered(QHash<QString, Access>& answers, const QString& id,
                                 const QString& userId,
                                 Access (AccessControl::*compute)(const QString&, const QString&)) {
    dropStaleAnswers();
    const QString key = answerKey(id, userId);
    if (const auto it = answers.constFind(key); it != answers.constEnd())
        return *it;
    // A refusal leaves by exception and is not stored, so it is worked out again on each call.
    // computeChannel() comes back through server(), so one channel question can fill both hashes.
    Access access = (this->*compute)(id, userId);
    answers.insert(key, access);
    return access;
}

ServerAccess AccessControl::server(const QString& serverId, const QString& userId) {
    return remembered(m_servedServers, serverId, userId, &AccessControl::computeServer);
}

ServerAccess AccessControl::computeServer(const QString& serverId, const QString& userId) {
    auto server = m_servers.byId(serverId);
    // The code below dereferences `server`, so it relies on notFound() not returning.
    if (!server || !m_servers.isMember(serverId, userId))
        notFound(QStringLiteral("moderation.server_not_found"),
                 QStringLiteral("Server not found."));
    ServerAccess access;
    access.server = *server;
    access.userId = userId;
    access.isOwner = server->ownerId == userId;
    for (const auto& role : m_roles.memberRoles(serverId, userId)) {
        access.roleIds.insert(role.id);
        for (const auto& name : role.permissions)
            access.permissions.insert(name);
        // The default role adds permissions but no rank.
        if (!role.isDefault)
            access.topPosition = std::max(access.topPosition, role.position);
    }
    if (access.isOwner)
        access.topPosition = INT_MAX;
    // Spelled out as the full set, so that a plain has() check passes without a special case for
    // owners.
    if (access.isOwner || access.permissions.contains(permissions::Administrator))
        access.permissions = allPermissions();
    return access;
}

void AccessControl::require(const ServerAccess& access, const QString& permission) {
    if (!access.has(permission))
        throw ServiceError(403, QStringLiteral("permissions.missing"),
                           QStringLiteral("You do not have the permission for this action."),
                           QJsonObject{{"permission", permission}});
}

QSet<QString> AccessControl::channelPermissions(const ServerAccess& access,
                                                const ChannelRecord& channel) {
    QHash<QString, QList<OverrideRecord>> overrides;
    overrides.insert(channel.id, m_overrides.forSurface(channel.id));
    if (!channel.categoryId.isEmpty())
        overrides.insert(channel.categoryId, m_overrides.forSurface(channel.categoryId));
    return channelPermissions(access, channel, overrides);
}

QSet<QString>
AccessControl::channelPermissions(const ServerAccess& access, const ChannelRecord& channel,
                                  const QHash<QString, QList<OverrideRecord>>& overrides) {
    // Administrator in the base set comes from roles, so no override can shut such a member out of
    // a channel.
    if (access.isOwner || access.has(permissions::Administrator))
        return access.permissions;
    const QSet<QString>& roleIds = access.roleIds;
    QSet<QString> set = access.permissions;
    // The category goes first, so the channel has the last word: a category that denies
    // ViewChannel to everyone and a channel that allows it to everyone leave it allowed. A surface
    // missing from `overrides` yields an empty list and changes nothing.
    if (!channel.categoryId.isEmpty())
        applySurface(set, overrides.value(channel.categoryId), roleIds, access.userId);
    applySurface(set, overrides.value(channel.id), roleIds, access.userId);
    // Overrides cannot hand out server-wide powers.
    set.remove(permissions::Administrator);
    return set;
}

QSet<QString> AccessControl::categoryPermissions(const ServerAccess& access,
                                                 const QString& categoryId) {
    if (access.isOwner || access.has(permissions::Administrator))
        return access.permissions;
    QSet<QString> set = access.permissions;
    applySurface(set, m_overrides.forSurface(categoryId), access.roleIds, access.userId);
    set.remove(permissions::Administrator);
    return set;
}

void AccessControl::requireChannel(const QSet<QString>& channelPermissions,
                                   const QString& permission) {
    if (!channelPermissions.contains(permission))
        throw ServiceError(403, QStringLiteral("permissions.missing"),
                           QStringLiteral("You do not have the permission for this action."),
                           QJsonObject{{"permission", permission}});
}

ChannelAccess AccessControl::channel(const QString& channelId, const QString& userId) {
    return remembered(m_servedChannels, channelId, userId, &AccessControl::computeChannel);
}

ChannelAccess AccessControl::computeChannel(const QString& channelId, const QString& userId) {
    const auto channel = m_channels.channel(channelId);
    if (!channel)
        notFound(QStringLiteral("channels.channel_not_found"),
                 QStringLiteral("Channel not found."));
    ServerAccess access;
    // The server's own error is replaced, as it would tell an outsider that the channel id exists.
    try {
        access = server(channel->serverId, userId);
    } catch (const ServiceError&) {
        notFound(QStringLiteral("channels.channel_not_found"),
                 QStringLiteral("Channel not found."));
    }
    auto permissions = channelPermissions(access, *channel);
    if (!permissions.contains(permissions::ViewChannel))
        notFound(QStringLiteral("channels.channel_not_found"),
                 QStringLiteral("Channel not found."));
    return {*channel, std::move(access), std::move(permissions)};
}

bool AccessControl::outranks(const ServerAccess& actor, int position) {
    // The comparison is strict: with a top position of 3, positions up to 2 are outranked and 3 is
    // not.
    return actor.isOwner || position < actor.topPosition;
}

bool AccessControl::outranksMember(const ServerAccess& actor, const QString& userId) {
    // Checked before ownership, so not even the owner outranks themselves.
    if (userId == actor.userId)
        return false;
    if (actor.isOwner)
        return true;
    if (userId == actor.server.ownerId)
        return false;
    return topPositionOf(actor.server.id, userId) < actor.topPosition;
}

int AccessControl::topPositionOf(const QString& serverId, const QString& userId) {
    const auto server = m_servers.byId(serverId);
    if (server && server->ownerId == userId)
        return INT_MAX;
    // Members with only the default role, and users with no roles here, count as 0.
    int top = 0;
    for (const auto& role : m_roles.memberRoles(serverId, userId)) {
        if (!role.isDefault)
            top = std::max(top, role.position);
    }
    return top;
}

} // namespace devservice
