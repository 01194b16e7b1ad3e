#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// Roles of a server and the roles each member holds.
class RoleStore {
public:
    explicit RoleStore(Database& db);

    void create(const RoleRecord& role);
    void update(const RoleRecord& role);
    void remove(const QString& roleId);
    std::optional<RoleRecord> byId(const QString& serverId, const QString& roleId);
    // Highest position first; the default role last.
    QList<RoleRecord> forServer(const QString& serverId);
    std::optional<RoleRecord> defaultRole(const QString& serverId);
    void setPosition(const QString& roleId, int position);
    // Moves every non-default role at or above `position` one step up.
    void shiftUpFrom(const QString& serverId, int position);

    QList<RoleRecord> memberRoles(const QString& serverId, const QString& userId);
    void setMemberRoles(const QString& serverId, const QString& userId, const QStringList& roleIds);
    // The members who hold the role.
    QStringList holderIds(const QString& serverId, const QString& roleId);

private:
    Database& m_db;
};

} // namespace devservice
