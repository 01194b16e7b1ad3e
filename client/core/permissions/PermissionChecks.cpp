/*
 * Answers what the signed-in user may do on a server, in a channel, to a member or with a role.
 * Most checks let the server's owner through first, then look for the permission by name, and
 * those about members or roles also compare top role positions. Missing server, channel or member
 * records lead to a refusal wherever the answer depends on them.
 */
#include "client/core/permissions/PermissionChecks.h"

#include <algorithm>

namespace parlevo::core {

namespace {

// Administrator stands for every other permission, so callers need not test for it.
bool grants(const QStringList& names, Permission permission) {
    return names.contains(permissionName(Permission::Administrator)) ||
           names.contains(permissionName(permission));
}

// An empty id is nobody: a server whose owner the service left out must not
// make a signed-out context its owner.
bool isOwner(const Server* server, const QString& userId) {
    return server && !userId.isEmpty() && server->ownerId == userId;
}

// An empty id matches nobody, so a context without a user is not taken for a target whose id is
// empty too.
bool isMe(const PermissionContext& me, const ServerMember& target) {
    return !me.myUserId.isEmpty() && target.userId == me.myUserId;
}

int myTopPosition(const PermissionContext& me) {
    return me.myMember ? topRolePosition(*me.myMember, me.roles) : 0;
}

// Acting on another member with `permission`: the owner acts on everyone but
// themselves; anyone else needs the permission and a top role above the
// target's, and never acts on the owner.
bool canActOn(const PermissionContext& me, const ServerMember& target, Permission permission) {
    if (isOwner(me.server, me.myUserId))
        return !isMe(me, target);
    // Ranks must differ strictly: with a top position of 5 the user can act on a member at 3 but
    // not on another at 5. Two members without roles both stand at 0, so neither can act on the
    // other.
    if (!me.myMember || isMe(me, target) ||
        !hasServerPermission(me.server, permission, me.myUserId) ||
        isOwner(me.server, target.userId))
        return false;
    return topRolePosition(target, me.roles) < myTopPosition(me);
}

} // namespace

// `userId` decides ownership only; the names tested come from the server record's
// currentUserPermissions whatever id is passed.
bool hasServerPermission(const Server* server, Permission permission, const QString& userId) {
    if (!server)
        return false;
    return isOwner(server, userId) || grants(server->currentUserPermissions, permission);
}

bool hasChannelPermission(const Server* server, const Channel* channel, Permission permission,
                          const QString& userId) {
    if (!server || !channel)
        return false;
    // Only the channel's effective permissions count here; the server's list is not consulted for
    // non-owners.
    return isOwner(server, userId) || grants(channel->effectivePermissions, permission);
}

bool canManageMessages(const Server* server, const Channel* channel) {
    if (!server || !channel)
        return false;
    // Either list is enough, and ownership is not looked at because no user id is given.
    return grants(channel->currentUserPermissions, Permission::ManageMessages) ||
           grants(server->currentUserPermissions, Permission::ManageMessages);
}

int topRolePosition(const ServerMember& member, const QList<Role>& roles) {
    // Starts without a value, not at 0, so that a negative position survives: a member whose only
    // role is at -2 gets -2, while one without roles gets 0. The system default role does not
    // count.
    std::optional<int> top;
    for (const Role& role : roles) {
        if (!role.isSystemDefault && member.roleIds.contains(role.id))
            top = std::max(top.value_or(role.position), role.position);
    }
    return top.value_or(0);
}

bool canCreateRoles(const PermissionContext& me) {
    if (isOwner(me.server, me.myUserId))
        return true;
    // A position above 0 is needed, so the permission alone is not enough for a member without a
    // ranked role.
    return hasServerPermission(me.server, Permission::ManageRoles, me.myUserId) && me.myMember &&
           myTopPosition(me) > 0;
}

bool canManageRole(const PermissionContext& me, const Role& role) {
    if (isOwner(me.server, me.myUserId))
        return true;
    if (!me.myMember || !hasServerPermission(me.server, Permission::ManageRoles, me.myUserId))
        return false;
    const int mine = myTopPosition(me);
    // The default role has no rank to compare, so a position above 0 suffices. Other roles must be
    // strictly below: at 4 the user manages a role at 3 but not their own top role at 4.
    return role.isSystemDefault ? mine > 0 : role.position < mine;
}

bool canAssignRoles(const PermissionContext& me, const ServerMember& target) {
    if (isOwner(me.server, me.myUserId))
        return true;
    if (!me.myMember || !hasServerPermission(me.server, Permission::ManageRoles, me.myUserId))
        return false;
    // Must come before the rank test, which would refuse it: the user's own position is never
    // below itself.
    if (isMe(me, target))
        return true;
    if (isOwner(me.server, target.userId))
        return false;
    return topRolePosition(target, me.roles) < myTopPosition(me);
}

bool canModerate(const PermissionContext& me, const ServerMember& target, Permission permission) {
    // Permissions outside these four are refused, even for the owner.
    switch (permission) {
    case Permission::KickMembers:
    case Permission::MuteMembers:
    case Permission::BanMembers:
    case Permission::TimeoutMembers:
        return canActOn(me, target, permission);
    default:
        return false;
    }
}

bool canMoveMember(const PermissionContext& me, const ServerMember& target) {
    // Handled apart because canActOn() refuses the user themselves, the owner included; moving
    // oneself needs the permission but no rank.
    if (isMe(me, target))
        return hasServerPermission(me.server, Permission::MoveMembers, me.myUserId);
    return canActOn(me, target, Permission::MoveMembers);
}

QList<Role> assignableRoles(const PermissionContext& me, const TextComparator& compare) {
    QList<Role> assignable;
    for (const Role& role : sortedRoles(me.roles, compare)) {
        // The default role is left out explicitly, since canManageRole() can accept it. The sorted
        // order carries over to the result.
        if (!role.isSystemDefault && canManageRole(me, role))
            assignable.append(role);
    }
    return assignable;
}

} // namespace parlevo::core
