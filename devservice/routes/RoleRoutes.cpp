/*
 * Serves the role list of a server, edits to single roles, their order, and the set of roles a
 * member holds. A higher position means a more senior role, and the default role stands outside
 * the ordering. Handlers load the caller's access first, then check rank against stored positions,
 * and write only after the checks have passed. Changes end with a broadcast so that clients
 * reload.
 */
#include "devservice/routes/RoleRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/RouteHelpers.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace devservice {

namespace {

const QString invalid = QStringLiteral("roles.request_invalid");

// The lookup is limited to the caller's server, so the id of a role in another server is answered
// with 404.
RoleRecord roleOf(ServiceContext& ctx, const ServerAccess& access, const QString& roleId) {
    const auto role = ctx.roles.byId(access.server.id, roleId);
    if (!role)
        notFound(QStringLiteral("roles.role_not_found"), QStringLiteral("Role not found."));
    return *role;
}

// The owner passes at once. Others need ManageRoles plus rank: an ordinary role must be below
// their top role, while the default role, which has no place in the order, only asks that they
// hold some role above position 0.
void requireManageable(ServiceContext& ctx, const ServerAccess& access, const RoleRecord& role) {
    if (access.isOwner)
        return;
    ctx.access.require(access, permissions::ManageRoles);
    if (role.isDefault ? access.topPosition <= 0 : !AccessControl::outranks(access, role.position))
        roleHierarchyViolation();
}

// Applies the editable fields of a body onto a role; the default role keeps
// its name, colour and toggles.
void applyFields(const ServerAccess& access, const JsonBody& body, RoleRecord& role) {
    // For the default role these fields are skipped without an error, so a body that carries them
    // still succeeds.
    if (!role.isDefault) {
        if (body.has("name"))
            role.name =
                requireName(body, QStringLiteral("name"), 64, QStringLiteral("roles.name_invalid"));
        if (body.has("colorHex")) {
            static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
            const QString color = body.optionalString("colorHex").value_or(QString());
            // An empty string is accepted and clears the colour; other values are stored in upper
            // case, so #a1b2c3 becomes #A1B2C3.
            if (!color.isEmpty() && !hex.match(color).hasMatch())
                badRequest(QStringLiteral("roles.color_invalid"),
                           QStringLiteral("The colour must look like #RRGGBB."));
            role.colorHex = color.toUpper();
        }
        if (const auto v = body.optionalBool("displaySeparately"))
            role.displaySeparately = *v;
        if (const auto v = body.optionalBool("mentionable"))
            role.mentionable = *v;
    }
    if (body.has("permissions")) {
        const auto wanted =
            permissions::parseList(body.stringList("permissions"), QStringLiteral("permissions"));
        // Changing a permission one does not hold would be a way around it.
        for (const auto& name : permissions::all()) {
            // Only differences count. If the role has A and the body asks for A and B, the caller
            // must hold B but not A; dropping A would need A as well.
            if (wanted.contains(name) != role.permissions.contains(name) && !access.has(name))
                throw ServiceError(
                    403, QStringLiteral("permissions.not_held"),
                    QStringLiteral("You cannot change a permission you do not hold."),
                    QJsonObject{{"permission", name}});
        }
        // The list replaces the whole set, so a permission left out of it is taken away. Without
        // the field the set stays as it was.
        role.permissions = wanted;
    }
}

void rolesChanged(ServiceContext& ctx, const QString& serverId) {
    broadcast::serverChanged(ctx, serverId, QStringLiteral("ServerRolesChanged"));
}

ApiResponse listRoles(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    QJsonArray list;
    for (const auto& role : ctx.roles.forServer(access.server.id))
        list.append(role.toJson());
    return ApiResponse::json(list);
}

ApiResponse createRole(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    // A caller whose top position is 0 has no rank to create a role beneath, so the permission
    // alone is not enough.
    if (!access.isOwner) {
        ctx.access.require(access, permissions::ManageRoles);
        if (access.topPosition <= 0)
            roleHierarchyViolation();
    }
    const auto body = JsonBody::parse(request.body, invalid);
    RoleRecord role;
    role.id = newId();
    role.serverId = access.server.id;
    role.name = QStringLiteral("new role");
    // New roles start at the bottom, which is below every creator's top role.
    role.position = 1;
    // The fields are checked before the shift below, so a refused body leaves the order of the
    // existing roles untouched.
    applyFields(access, body, role);
    // Position 1 is vacated before the role is stored; the other way round, the new role would be
    // moved up with the rest.
    ctx.roles.shiftUpFrom(access.server.id, 1);
    ctx.roles.create(role);
    rolesChanged(ctx, access.server.id);
    return ApiResponse::json(role.toJson(), 201);
}

ApiResponse updateRole(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    auto role = roleOf(ctx, access, request.param("roleId"));
    // Rank is checked on the role as stored, before the body is applied to it.
    requireManageable(ctx, access, role);
    const auto body = JsonBody::parse(request.body, invalid);
    applyFields(access, body, role);
    ctx.roles.update(role);
    rolesChanged(ctx, access.server.id);
    return ApiResponse::json(role.toJson());
}

ApiResponse deleteRole(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    const auto role = roleOf(ctx, access, request.param("roleId"));
    // Comes before the rank check, so even the owner gets this refusal.
    if (role.isDefault)
        badRequest(QStringLiteral("roles.default_role_protected"),
                   QStringLiteral("The default role cannot be deleted."));
    requireManageable(ctx, access, role);
    ctx.roles.remove(role.id);
    rolesChanged(ctx, access.server.id);
    // Members who held the role are affected too, so a second event follows the one for the role
    // list.
    broadcast::serverChanged(ctx, access.server.id, QStringLiteral("ServerMembersChanged"));
    return ApiResponse::noContent();
}

// Takes the full order with the most senior role first and numbers it downwards: three ids get
// positions 3, 2 and 1. A partial list is refused, because positions are derived from the length
// of the list.
ApiResponse reorderRoles(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    if (!access.isOwner)
        ctx.access.require(access, permissions::ManageRoles);
    const auto body = JsonBody::parse(request.body, invalid);
    const QStringList order = body.stringList("roleIds");
    QHash<QString, RoleRecord> current;
    for (const auto& role : ctx.roles.forServer(access.server.id)) {
        if (!role.isDefault)
            current.insert(role.id, role);
    }
    // Equal size and no duplicates, together with the lookup of each id below, prove that the list
    // is exactly the current roles in some order.
    if (order.size() != current.size() ||
        QSet<QString>(order.begin(), order.end()).size() != order.size())
        badRequest(QStringLiteral("roles.order_invalid"),
                   QStringLiteral("Give every role except @everyone once."));
    const int count = static_cast<int>(order.size());
    // This pass only checks. Writing waits for the second loop, so a violation found at the last
    // role leaves no half-changed order.
    for (int i = 0; i < count; ++i) {
        const auto it = current.constFind(order.at(i));
        if (it == current.constEnd())
            badRequest(QStringLiteral("roles.order_invalid"),
                       QStringLiteral("Give every role except @everyone once."));
        const int position = count - i;
        // Roles at or above the actor's own stay exactly where they are.
        if (!AccessControl::outranks(access, it->position) && position != it->position)
            roleHierarchyViolation();
        // The target matters as well as the start: a caller whose top role is at 3 may move a role
        // from 1 to 2, but not from 1 to 3.
        if (!AccessControl::outranks(access, position) && position != it->position)
            roleHierarchyViolation();
    }
    for (int i = 0; i < count; ++i)
        ctx.roles.setPosition(order.at(i), count - i);
    rolesChanged(ctx, access.server.id);
    return ApiResponse::noContent();
}

// Replaces the member's roles with the given list, so leaving a role out removes it.
ApiResponse memberRoles(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    const QString targetId = request.param("userId");
    const auto target = ctx.servers.member(access.server.id, targetId);
    if (!target)
        notFound(QStringLiteral("moderation.member_not_found"),
                 QStringLiteral("Member not found."));
    const auto body = JsonBody::parse(request.body, invalid);
    const QStringList wanted = body.stringList("roleIds");
    if (!access.isOwner) {
        ctx.access.require(access, permissions::ManageRoles);
        // Callers may change their own roles without outranking themselves; the check on each
        // changed role further down still applies to them.
        if (targetId != request.userId && !ctx.access.outranksMember(access, targetId))
            roleHierarchyViolation();
    }
    // The default role is dropped silently when named, while an unknown id fails the whole
    // request. The id echoed in the error is cut to 64 characters to bound the answer.
    QSet<QString> next;
    for (const auto& roleId : wanted) {
        const auto role = ctx.roles.byId(access.server.id, roleId);
        if (!role)
            badRequest(QStringLiteral("roles.role_not_found"), QStringLiteral("Unknown role."),
                       QJsonObject{{"roleId", roleId.left(64)}});
        if (!role->isDefault)
            next.insert(roleId);
    }
    const QSet<QString> before(target->roleIds.begin(), target->roleIds.end());
    // Only roles gained or lost need rank. Going from A and B to B and C checks A and C, so a
    // member may keep a senior B that the caller could not grant.
    for (const auto& roleId : (next - before) + (before - next)) {
        if (!AccessControl::outranks(access, roleOf(ctx, access, roleId).position))
            roleHierarchyViolation();
    }
    // A set has no order, so the list is rebuilt from the request: A, B, A is stored as A, B.
    QStringList ordered;
    for (const auto& roleId : wanted) {
        if (next.contains(roleId) && !ordered.contains(roleId))
            ordered.append(roleId);
    }
    ctx.roles.setMemberRoles(access.server.id, targetId, ordered);
    broadcast::serverChanged(ctx, access.server.id, QStringLiteral("ServerMembersChanged"));
    return ApiResponse::noContent();
}

} // namespace

void registerRoleRoutes(Router& router, ServiceContext& ctx) {
    // The handlers keep a reference to ctx, which must therefore outlive the router.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    const QString base = QStringLiteral("/api/servers/{serverId}");
    router.get(base + "/roles", bind(listRoles));
    router.post(base + "/roles", bind(createRole));
    router.patch(base + "/roles/{roleId}", bind(updateRole));
    router.del(base + "/roles/{roleId}", bind(deleteRole));
    // No PUT is registered here for a single role, so "order" cannot be taken for a role id.
    router.put(base + "/roles/order", bind(reorderRoles));
    router.put(base + "/members/{userId}/roles", bind(memberRoles));
}

} // namespace devservice
