/*
 * Ranks roles and answers questions about a member by taking the first held role that fits. The
 * lookups go through firstHeldRole, which filters the server's roles to those held, sorts them and
 * returns a copy of the first match. The caller's comparator matters only between roles at the
 * same position.
 */
#include "client/core/permissions/RoleOrder.h"

#include <algorithm>

namespace parlevo::core {

int compareCodeUnits(const QString& a, const QString& b) {
    return QString::compare(a, b);
}

bool rolePrecedes(const Role& a, const Role& b, const TextComparator& compare) {
    if (a.position != b.position)
        return a.position > b.position;
    if (const int byName = compare(a.name, b.name); byName != 0)
        return byName < 0;
    // std::sort may swap elements that compare equal, so the id settles the last tie.
    return a.id < b.id;
}

// Works on its own copy, so the caller's list keeps its order.
QList<Role> sortedRoles(QList<Role> roles, const TextComparator& compare) {
    std::sort(roles.begin(), roles.end(),
              [&compare](const Role& a, const Role& b) { return rolePrecedes(a, b, compare); });
    return roles;
}

QList<Role> memberRolesInOrder(const ServerMember& member, const QList<Role>& roles,
                               const TextComparator& compare) {
    QList<Role> held;
    // Walking the server's roles instead of the member's ids means an id listed twice still yields
    // its role once.
    for (const Role& role : roles) {
        if (!role.isSystemDefault && member.roleIds.contains(role.id))
            held.append(role);
    }
    return sortedRoles(std::move(held), compare);
}

namespace {

template <typename Predicate>
std::optional<Role> firstHeldRole(const ServerMember& member, const QList<Role>& roles,
                                  const TextComparator& compare, Predicate matches) {
    for (const Role& role : memberRolesInOrder(member, roles, compare)) {
        if (matches(role))
            return role;
    }
    return std::nullopt;
}

} // namespace

std::optional<Role> topRole(const ServerMember& member, const QList<Role>& roles,
                            const TextComparator& compare) {
    return firstHeldRole(member, roles, compare, [](const Role&) { return true; });
}

std::optional<Role> displaySeparatelyRole(const ServerMember& member, const QList<Role>& roles,
                                          const TextComparator& compare) {
    return firstHeldRole(member, roles, compare,
                         [](const Role& role) { return role.displaySeparately; });
}

std::optional<QString> memberNameColor(const ServerMember& member, const QList<Role>& roles,
                                       const TextComparator& compare) {
    // Roles without a colour are passed over: with an uncoloured role at position 9 and a coloured
    // one at 4, the name takes the colour of the role at 4.
    const std::optional<Role> coloured = firstHeldRole(
        member, roles, compare, [](const Role& role) { return role.colorHex.has_value(); });
    return coloured ? coloured->colorHex : std::nullopt;
}

} // namespace parlevo::core
