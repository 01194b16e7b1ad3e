/*
 * Maps a user's permissions in a server to the settings tabs open to them. One table pairs each
 * tab with its condition, and the tabs that pass are returned in table order, which also decides
 * the initial tab.
 */
#include "client/chat/serversettings/SettingsTabs.h"

#include "client/core/permissions/PermissionChecks.h"

#include <algorithm>
#include <initializer_list>

namespace parlevo::chat {

using core::Permission;

namespace {

// One held permission is enough; an empty list gives false.
bool holdsAny(const Server* server, const QString& userId,
              std::initializer_list<Permission> permissions) {
    return std::any_of(permissions.begin(), permissions.end(), [&](Permission permission) {
        return core::hasServerPermission(server, permission, userId);
    });
}

} // namespace

QList<SettingsTab> availableSettingsTabs(const Server* server, const QString& userId) {
    // Logs and Bans share this condition, so it is worked out once.
    const bool moderates =
        holdsAny(server, userId,
                 {Permission::ManageRoles, Permission::KickMembers, Permission::MuteMembers,
                  Permission::BanMembers, Permission::TimeoutMembers});
    // A user granted just ManageRoles gets Roles, Logs and Bans, and so starts on Roles.
    const std::initializer_list<std::pair<SettingsTab, bool>> tabs{
        {SettingsTab::General, holdsAny(server, userId, {Permission::ManageServerSettings})},
        {SettingsTab::Permissions, holdsAny(server, userId, {Permission::EditChannels})},
        {SettingsTab::Roles, holdsAny(server, userId, {Permission::ManageRoles})},
        {SettingsTab::Emojis, holdsAny(server, userId, {Permission::ManageCustomEmoji})},
        {SettingsTab::Logs, moderates},
        {SettingsTab::Bans, moderates},
        {SettingsTab::Invites,
         holdsAny(server, userId, {Permission::CreateInvites, Permission::ManageInvites})},
    };
    QList<SettingsTab> available;
    for (const auto& [tab, allowed] : tabs) {
        if (allowed)
            available.append(tab);
    }
    return available;
}

SettingsTab initialSettingsTab(const QList<SettingsTab>& available) {
    // The empty test has to come first, since first() requires a list with at least one element.
    return available.isEmpty() ? SettingsTab::General : available.first();
}

} // namespace parlevo::chat
