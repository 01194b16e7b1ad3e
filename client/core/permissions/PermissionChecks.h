#pragma once

#include "client/core/permissions/PermissionNames.h"
#include "client/core/permissions/RoleOrder.h"
#include "client/core/records/ServerRecords.h"

#include <QList>
#include <QString>

namespace parlevo::core {

// What the checks about "me" need, as the server store holds it: the server,
// the signed-in user's id, my member record in that server (null while the
// members are not loaded) and the server's roles. A missing server or member
// answers false, except that the server's owner is always allowed.
struct PermissionContext {
    const Server* server = nullptr;
    QString myUserId;
    const ServerMember* myMember = nullptr;
    QList<Role> roles;
};

// The owner, `Administrator` or the permission itself in the server's
// `currentUserPermissions` for user `userId`; false without a server.
bool hasServerPermission(const Server* server, Permission permission, const QString& userId);

// The owner, or `Administrator` or the permission in the channel's
// `effectivePermissions`; false without a server or a channel.
bool hasChannelPermission(const Server* server, const Channel* channel, Permission permission,
                          const QString& userId);

// Pinning and unpinning: `Administrator` or `ManageMessages` in the channel's
// or the server's `currentUserPermissions`; false without both.
bool canManageMessages(const Server* server, const Channel* channel);

// The position of the member's highest non-system role; 0 without one.
int topRolePosition(const ServerMember& member, const QList<Role>& roles);

// The role hierarchy: besides `ManageRoles` (or the permission acted with)
// I need a top role above what I touch. The owner passes without roles.
bool canCreateRoles(const PermissionContext& me);
// The default role needs a top role above 0; any other one must sit below
// my top role.
bool canManageRole(const PermissionContext& me, const Role& role);
// Editing my own roles is allowed with `ManageRoles`; the owner's never.
bool canAssignRoles(const PermissionContext& me, const ServerMember& target);

// Kicking, muting, banning and timing out (`KickMembers`, `MuteMembers`,
// `BanMembers`, `TimeoutMembers`; any other permission answers false): never
// myself, never the owner, only members whose top role is below mine. The
// owner may act on everyone else.
bool canModerate(const PermissionContext& me, const ServerMember& target, Permission permission);
// Moving myself between voice channels takes `MoveMembers`; moving others
// follows the moderation rule with `MoveMembers`.
bool canMoveMember(const PermissionContext& me, const ServerMember& target);

// The roles I can give or take: the server's roles in role order, without
// the default role, that I can manage.
QList<Role> assignableRoles(const PermissionContext& me,
                            const TextComparator& compare = compareCodeUnits);

} // namespace parlevo::core
