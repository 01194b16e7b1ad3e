/*
 * Turns the core permission catalogue into value lists that QML can show. Both functions use the
 * same catalogue order, so an index in a group's list is a position in the flat list.
 */
#include "client/chat/roles/PermissionChoices.h"

#include "client/core/permissions/PermissionNames.h"

#include <algorithm>

namespace parlevo::chat {

QList<PermissionChoice> permissionChoices() {
    QList<PermissionChoice> choices;
    for (const core::Permission permission : core::permissionCatalogue())
        choices.append({core::permissionName(permission).toString(),
                        core::permissionLabelKey(permission),
                        core::permissionDescriptionKey(permission)});
    return choices;
}

QList<PermissionGroupChoice> permissionGroupChoices() {
    // Held in one local so that begin() and end() below belong to the same range and their
    // difference is a catalogue position, 0 for the first permission.
    const auto catalogue = core::permissionCatalogue();
    QList<PermissionGroupChoice> groups;
    for (const core::PermissionGroup& group : core::permissionGroups()) {
        PermissionGroupChoice choice{group.titleKey(), group.bodyKey(), {}};
        for (const core::Permission permission : group.permissions)
            choice.indices.append(static_cast<int>(
                std::find(catalogue.begin(), catalogue.end(), permission) - catalogue.begin()));
        groups.append(std::move(choice));
    }
    return groups;
}

} // namespace parlevo::chat
