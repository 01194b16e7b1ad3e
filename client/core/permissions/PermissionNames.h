#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace parlevo::core {

// The permissions a role or an override can grant, in catalogue order: the
// order the role editor and the quick override editor list them in. On the
// wire and in the records a permission is its name (`permissionName`).
enum class Permission {
    Administrator,
    ManageServerSettings,
    CreateInvites,
    ManageInvites,
    CreateChannels,
    EditChannels,
    DeleteChannels,
    ManageChannelOrder,
    ManageRoles,
    KickMembers,
    MuteMembers,
    MoveMembers,
    ManageMessages,
    AddReactions,
    ManageReactions,
    ManageCustomEmoji,
    UseExternalEmoji,
    BanMembers,
    TimeoutMembers,
    ViewChannel,
    SendMessages,
    ReadMessageHistory,
    Connect,
    Speak,
    Stream,
};

// Every permission, in catalogue order.
std::span<const Permission> permissionCatalogue();

// The name the service sends and expects ("ManageRoles").
QStringView permissionName(Permission permission);
// None for a name the client does not know.
std::optional<Permission> permissionFromName(QStringView name);

// The catalogue key stem ("manageRoles") and the keys of its texts
// ("serverPermissions.manageRoles.label" and ".description").
QStringView permissionKey(Permission permission);
QString permissionLabelKey(Permission permission);
QString permissionDescriptionKey(Permission permission);

// One group of the full override editor; every permission is in exactly one.
struct PermissionGroup {
    // "server", "invites", "moderation", "reactions" or "channel".
    QStringView key;
    std::span<const Permission> permissions;

    // "serverSettings.permissions.group.<key>.title" and ".body".
    QString titleKey() const;
    QString bodyKey() const;
};

// The five groups, in the order the editor shows them.
std::span<const PermissionGroup> permissionGroups();

} // namespace parlevo::core
