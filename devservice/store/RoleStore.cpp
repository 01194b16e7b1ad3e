/*
 * Stores a server's roles and which members hold them. The default role is treated apart: it sorts
 * last, is not shifted with the others, and belongs to a member without a member_roles row. Role
 * rows pass through one converter that decodes the permission text, and the writes encode it
 * again. Positions are changed by their own methods, so editing a role does not reorder it.
 */
#include "devservice/store/RoleStore.h"

#include "devservice/db/Database.h"
#include "devservice/domain/Permissions.h"

namespace devservice {

namespace {

// Serves both the SELECTs and the INSERT in create, so the names carry no table alias. A change
// here must be matched in the indexes of toRole and in the placeholders and binds of create.
const QString columns = QStringLiteral("id, server_id, name, color_hex, permissions, "
                                       "display_separately, mentionable, position, is_default");

RoleRecord toRole(const Row& r) {
    RoleRecord role;
    role.id = r[0].toString();
    role.serverId = r[1].toString();
    role.name = r[2].toString();
    role.colorHex = r[3].toString();
    role.permissions = permissions::decode(r[4].toString());
    role.displaySeparately = r[5].toBool();
    role.mentionable = r[6].toBool();
    role.position = r[7].toInt();
    role.isDefault = r[8].toBool();
    return role;
}

QList<RoleRecord> toRoles(const QList<Row>& rows) {
    QList<RoleRecord> out;
    for (const auto& r : rows)
        out.append(toRole(r));
    return out;
}

// A role without a colour is stored as NULL and reads back as an empty string.
QVariant nullIfEmpty(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

RoleStore::RoleStore(Database& db)
    : m_db(db) {}

void RoleStore::create(const RoleRecord& r) {
    m_db.exec(QStringLiteral("INSERT INTO roles (%1) VALUES (?,?,?,?,?,?,?,?,?)").arg(columns),
              {r.id, r.serverId, r.name, nullIfEmpty(r.colorHex),
               permissions::encode(r.permissions), r.displaySeparately, r.mentionable, r.position,
               r.isDefault});
}

// Position, server and the default flag are not written, so differing values in the passed record
// have no effect.
void RoleStore::update(const RoleRecord& r) {
    m_db.exec(QStringLiteral("UPDATE roles SET name = ?, color_hex = ?, permissions = ?, "
                             "display_separately = ?, mentionable = ? WHERE id = ?"),
              {r.name, nullIfEmpty(r.colorHex), permissions::encode(r.permissions),
               r.displaySeparately, r.mentionable, r.id});
}

void RoleStore::remove(const QString& roleId) {
    // Goes first so that no override is left pointing at a role that is gone.
    m_db.exec(QStringLiteral("DELETE FROM permission_overrides WHERE target_role_id = ?"),
              {roleId});
    m_db.exec(QStringLiteral("DELETE FROM roles WHERE id = ?"), {roleId});
}

std::optional<RoleRecord> RoleStore::byId(const QString& serverId, const QString& roleId) {
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 FROM roles WHERE server_id = ? AND id = ?").arg(columns),
        {serverId, roleId});
    return row ? std::optional(toRole(*row)) : std::nullopt;
}

QList<RoleRecord> RoleStore::forServer(const QString& serverId) {
    // is_default sorts 0 before 1, which puts the default role last whatever its position. The
    // name settles equal positions, keeping the order stable.
    return toRoles(m_db.select(
        QStringLiteral(
            "SELECT %1 FROM roles WHERE server_id = ? ORDER BY is_default, position DESC, name")
            .arg(columns),
        {serverId}));
}

std::optional<RoleRecord> RoleStore::defaultRole(const QString& serverId) {
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 FROM roles WHERE server_id = ? AND is_default = 1").arg(columns),
        {serverId});
    return row ? std::optional(toRole(*row)) : std::nullopt;
}

void RoleStore::setPosition(const QString& roleId, int position) {
    m_db.exec(QStringLiteral("UPDATE roles SET position = ? WHERE id = ?"), {position, roleId});
}

// Opens a gap for a role to be placed at `position`. With roles at 1, 2 and 3, shifting from 2
// leaves them at 1, 3 and 4, so 2 is free for create or setPosition.
void RoleStore::shiftUpFrom(const QString& serverId, int position) {
    m_db.exec(QStringLiteral("UPDATE roles SET position = position + 1 WHERE server_id = ? AND "
                             "is_default = 0 AND position >= ?"),
              {serverId, position});
}

// The server id is bound twice, for the roles and for the subquery on the holdings. The default
// role is returned even for a user who has no stored roles, and membership itself is not checked.
QList<RoleRecord> RoleStore::memberRoles(const QString& serverId, const QString& userId) {
    return toRoles(m_db.select(
        QStringLiteral("SELECT %1 FROM roles WHERE server_id = ? AND (is_default = 1 OR id IN "
                       "(SELECT role_id FROM member_roles WHERE server_id = ? AND user_id = ?)) "
                       "ORDER BY is_default, position DESC")
            .arg(columns),
        {serverId, serverId, userId}));
}

// The list is the complete new set: roles missing from it are taken away, and an empty list
// removes all stored ones. OR IGNORE lets a row that would break a unique key be skipped instead
// of failing the call.
void RoleStore::setMemberRoles(const QString& serverId, const QString& userId,
                               const QStringList& roleIds) {
    m_db.exec(QStringLiteral("DELETE FROM member_roles WHERE server_id = ? AND user_id = ?"),
              {serverId, userId});
    for (const auto& roleId : roleIds)
        m_db.exec(
            QStringLiteral(
                "INSERT OR IGNORE INTO member_roles (server_id, user_id, role_id) VALUES (?,?,?)"),
            {serverId, userId, roleId});
}

// Reads stored holdings only, so asking for the default role does not list the members who have it
// just by belonging to the server.
QStringList RoleStore::holderIds(const QString& serverId, const QString& roleId) {
    QStringList ids;
    for (const auto& row :
         m_db.select(QStringLiteral("SELECT user_id FROM member_roles WHERE "
                                    "server_id = ? AND role_id = ? ORDER BY user_id"),
                     {serverId, roleId}))
        ids.append(row[0].toString());
    return ids;
}

} // namespace devservice
