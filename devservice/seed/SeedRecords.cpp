/*
 * Builds a user or role record with a fresh id, stores it through the context and hands the same
 * record back, so a seed can use the new id without reading the row again.
 */
#include "devservice/seed/SeedRecords.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"

namespace devservice {

UserRecord addSeedUser(ServiceContext& ctx, const QString& username, const QString& email,
                       const QString& displayName, const QString& passwordHash) {
    UserRecord user;
    user.id = newId();
    user.username = username;
    user.email = email;
    user.displayName = displayName;
    user.status = QStringLiteral("online");
    user.createdAt = nowIso();
    // The hash is passed beside the record and is not set on the user handed back.
    ctx.users.create(user, passwordHash);
    return user;
}

RoleRecord addSeedRole(ServiceContext& ctx, const QString& serverId, const QString& name,
                       const QString& color, const QStringList& permissions, int position) {
    RoleRecord role;
    role.id = newId();
    role.serverId = serverId;
    role.name = name;
    role.colorHex = color;
    role.permissions = permissions;
    role.displaySeparately = true;
    role.mentionable = true;
    role.position = position;
    ctx.roles.create(role);
    return role;
}

} // namespace devservice
