/*
 * Holds the role editor's decisions on order, colours, names, permission toggles and drops as free
 * functions. They work on the values passed in and keep no editor state, so a caller has to store
 * what they return.
 */
#include "client/chat/roles/RoleRules.h"

#include "client/ui/DisplayText.h"

#include <QRegularExpression>

#include <algorithm>

namespace parlevo::chat {

QList<core::Role> roleListOrder(QList<core::Role> roles, const core::TextComparator& compare) {
    roles = core::sortedRoles(std::move(roles), compare);
    // The stable form keeps the sorted order of the other roles: default, A, B becomes A, B,
    // default.
    std::stable_partition(roles.begin(), roles.end(),
                          [](const core::Role& role) { return !role.isSystemDefault; });
    return roles;
}

QString roleSwatch(const core::Role& role) {
    return role.colorHex.value_or(QString::fromLatin1(kNoRoleColor));
}

std::optional<QString> pickedColor(const QString& value) {
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    // Trimming first lets " #e67e22 " through as #E67E22, while #fff has too few digits and gives
    // none.
    const QString trimmed = value.trimmed();
    if (!hex.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toUpper();
}

QString limitRoleName(const QString& input) {
    return ui::leftWhole(input, kRoleNameLimit);
}

QStringList togglePermission(QStringList permissions, const QString& name) {
    // A name listed twice is removed in one go, so a single toggle clears it.
    if (permissions.removeAll(name) == 0)
        permissions.append(name);
    return permissions;
}

core::RoleDraft roleDraft(const core::Role& role) {
    core::RoleDraft draft = core::RoleDraft::fromRole(role);
    if (role.isSystemDefault) {
        draft.displaySeparately = false;
        draft.mentionable = false;
    }
    return draft;
}

int firstRoleSlot(const core::PermissionContext& me, const QList<core::Role>& ordered) {
    // With five roles of which the top two cannot be managed, the count is 2, the slot just below
    // them.
    return static_cast<int>(
        std::count_if(ordered.cbegin(), ordered.cend(),
                      [&me](const core::Role& role) { return !core::canManageRole(me, role); }));
}

std::optional<QStringList> reorderedRoleIds(const QList<core::Role>& ordered, int from, int slot) {
    const int count = static_cast<int>(ordered.size());
    if (from < 0 || from >= count)
        return std::nullopt;
    // Taking the role out shifts those below it up by one. In A, B, C, D, moving B (1) to slot 3
    // gives index 2 and A, C, B, D, while slots 1 and 2 both give index 1 and nothing moves.
    // Moving D (3) to slot 1 gives A, D, B, C.
    const int to = std::clamp(from < slot ? slot - 1 : slot, 0, count - 1);
    if (to == from)
        return std::nullopt;
    QStringList ids;
    ids.reserve(count);
    for (const core::Role& role : ordered)
        ids.append(role.id);
    ids.move(from, to);
    return ids;
}

} // namespace parlevo::chat
