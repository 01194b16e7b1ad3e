#pragma once

#include "client/core/permissions/PermissionChecks.h"
#include "client/core/records/ServerRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace parlevo::chat {

// The role editor's rules.

// A role name holds at most this many characters.
inline constexpr int kRoleNameLimit = 64;
// The swatch of a role without a colour.
inline constexpr auto kNoRoleColor = "#5c6578";
// The colour chips offered beside the picker.
inline constexpr std::array<const char*, 7> kRolePresetColors{
    "#E67E22", "#E74C3C", "#1ABC9C", "#2ECC71", "#3498DB", "#9B59B6", "#95A5A6"};

// The editor's list: the other roles in role order, then the default role.
QList<core::Role> roleListOrder(QList<core::Role> roles,
                                const core::TextComparator& compare = core::compareCodeUnits);
// What the list's swatch shows.
QString roleSwatch(const core::Role& role);

// A picked colour as stored: "#" and six hexadecimal digits, upper-cased;
// none for anything else.
std::optional<QString> pickedColor(const QString& value);
// The name field's text: cut to the limit.
QString limitRoleName(const QString& input);
// A permission checkbox: adds the name at the end, or removes it.
QStringList togglePermission(QStringList permissions, const QString& name);

// The draft a role opens with. The default role's name and colour cannot
// change and its two switches show off.
core::RoleDraft roleDraft(const core::Role& role);

// Reordering. `ordered` is the non-default roles in role order; slots run
// from 0 (above the first) to its length (below the last). The roles I
// cannot manage sit above mine, so slots start below all of them.
int firstRoleSlot(const core::PermissionContext& me, const QList<core::Role>& ordered);
// The ids after moving the role at `from` to `slot` (to slot - 1 when it
// comes from above, clamped to the list); none when nothing moves.
std::optional<QStringList> reorderedRoleIds(const QList<core::Role>& ordered, int from, int slot);

} // namespace parlevo::chat
