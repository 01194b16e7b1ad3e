#pragma once

#include "client/core/records/ServerRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace parlevo::core {

// Compares two texts for display order: <0, 0 or >0 like QString::compare.
// Views pass the interface language's collation (LocaleFormatter::compareText).
using TextComparator = std::function<int(const QString&, const QString&)>;

// QString::compare: code-unit order, the order before a collator is known.
int compareCodeUnits(const QString& a, const QString& b);

// Role order: `position` descending, equal positions by name through
// `compare`; names that compare equal fall back to the id's code units, so
// the order is total and stable across reloads.
bool rolePrecedes(const Role& a, const Role& b, const TextComparator& compare = compareCodeUnits);
QList<Role> sortedRoles(QList<Role> roles, const TextComparator& compare = compareCodeUnits);

// The member's roles that `roles` holds, without the system default role, in
// role order. Role ids the server's list does not hold are skipped.
QList<Role> memberRolesInOrder(const ServerMember& member, const QList<Role>& roles,
                               const TextComparator& compare = compareCodeUnits);

// The first of the member's non-system roles in role order.
std::optional<Role> topRole(const ServerMember& member, const QList<Role>& roles,
                            const TextComparator& compare = compareCodeUnits);
// The first of them that is shown separately in the member list.
std::optional<Role> displaySeparatelyRole(const ServerMember& member, const QList<Role>& roles,
                                          const TextComparator& compare = compareCodeUnits);
// The colour of the first of them that has one; none when none has.
std::optional<QString> memberNameColor(const ServerMember& member, const QList<Role>& roles,
                                       const TextComparator& compare = compareCodeUnits);

} // namespace parlevo::core
