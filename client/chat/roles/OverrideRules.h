#pragma once

#include "client/chat/ChatRecords.h"
#include "client/core/permissions/RoleOrder.h"
#include "client/core/records/ServerRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace parlevo::chat {

using core::OverrideTarget;
using core::PermissionOverride;

// The rules of the two permission override editors.

enum class PillState { Unset, Allow, Deny };
PillState pillState(const PermissionOverride& rule, const QString& permission);

// The full editor's pill: an allowed permission becomes denied; a denied or
// unset one becomes allowed. Once set it only alternates.
PermissionOverride cyclePill(PermissionOverride rule, const QString& permission);
// The full editor's "New rule": a role rule for the first role (or none).
PermissionOverride newRoleRule(const std::optional<QString>& firstRoleId);
// A new target type resets the targets: the first role for a role rule, the
// first member for a member rule, none for everyone.
PermissionOverride retarget(PermissionOverride rule, OverrideTarget type,
                            const std::optional<QString>& firstRoleId,
                            const std::optional<QString>& firstMemberId);

// The quick editor's list: the everyone rule first (the loaded one or an
// empty one), then the others in the order received.
QList<PermissionOverride> quickRules(const QList<PermissionOverride>& loaded);
// Whether a rule for this target is already listed.
bool hasRuleFor(const QList<PermissionOverride>& rules, OverrideTarget type,
                const QString& targetId);
// An empty rule for a role or a member.
PermissionOverride emptyRule(OverrideTarget type, const QString& targetId);
// The quick editor's pill: toggles the permission in the allow or the deny
// row; switching it on takes it out of the other row.
PermissionOverride toggleQuickPill(PermissionOverride rule, const QString& permission, bool allow);
// The quick editor saves only rules that allow or deny something.
QList<PermissionOverride> rulesWithPermissions(const QList<PermissionOverride>& rules);

// What the full editor lists: categories, or channels.
enum class SurfaceKind { Category, Channel };
struct OverrideSurface {
    SurfaceKind kind = SurfaceKind::Category;
    QString id;
    // The name; a channel's starts with "🎙" for voice or "#" for text.
    QString label;
    bool operator==(const OverrideSurface&) const = default;
};
// Categories by position; channels by category id (none first), then
// position, then name. Ids and names compare through `compare`.
QList<OverrideSurface>
overrideSurfaces(SurfaceKind kind, const QList<ChannelCategory>& categories,
                 const QList<Channel>& channels,
                 const core::TextComparator& compare = core::compareCodeUnits);

} // namespace parlevo::chat
