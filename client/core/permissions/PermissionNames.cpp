/*
 * Keeps the one table that ties each permission to its wire name and text key stem, and sorts the
 * permissions into the editor's groups. Lookups by permission index straight into the table, the
 * lookup by name scans it, and the catalogue order is copied out of it at compile time. Static
 * assertions tie the row positions to the enum values, so moving an enumerator means moving its
 * row too. All tables are constants with static storage, so the spans and name views handed out
 * stay valid while the program runs.
 */
#include "client/core/permissions/PermissionNames.h"

#include <array>
#include <cstddef>

namespace parlevo::core {

namespace {

struct PermissionEntry {
    Permission permission;
    QStringView name;
    QStringView key;
};

using enum Permission;

// The size is written out on purpose: a missing row would leave a value-initialised last row
// holding `Administrator` (0), which the order check below rejects. ManageRoles, for example, is
// the ninth row and has enum value 8.
constexpr std::array<PermissionEntry, 25> kCatalogue{{
    {Administrator, u"Administrator", u"administrator"},
    {ManageServerSettings, u"ManageServerSettings", u"manageServerSettings"},
    {CreateInvites, u"CreateInvites", u"createInvites"},
    {ManageInvites, u"ManageInvites", u"manageInvites"},
    {CreateChannels, u"CreateChannels", u"createChannels"},
    {EditChannels, u"EditChannels", u"editChannels"},
    {DeleteChannels, u"DeleteChannels", u"deleteChannels"},
    {ManageChannelOrder, u"ManageChannelOrder", u"manageChannelOrder"},
    {ManageRoles, u"ManageRoles", u"manageRoles"},
    {KickMembers, u"KickMembers", u"kickMembers"},
    {MuteMembers, u"MuteMembers", u"muteMembers"},
    {MoveMembers, u"MoveMembers", u"moveMembers"},
    {ManageMessages, u"ManageMessages", u"manageMessages"},
    {AddReactions, u"AddReactions", u"addReactions"},
    {ManageReactions, u"ManageReactions", u"manageReactions"},
    {ManageCustomEmoji, u"ManageCustomEmoji", u"manageCustomEmoji"},
    {UseExternalEmoji, u"UseExternalEmoji", u"useExternalEmoji"},
    {BanMembers, u"BanMembers", u"banMembers"},
    {TimeoutMembers, u"TimeoutMembers", u"timeoutMembers"},
    {ViewChannel, u"ViewChannel", u"viewChannel"},
    {SendMessages, u"SendMessages", u"sendMessages"},
    {ReadMessageHistory, u"ReadMessageHistory", u"readMessageHistory"},
    {Connect, u"Connect", u"connect"},
    {Speak, u"Speak", u"speak"},
    {Stream, u"Stream", u"stream"},
}};

// The table is indexed by the enumerator, so its rows must follow the enum.
constexpr bool followsEnumOrder() {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (static_cast<std::size_t>(kCatalogue[i].permission) != i)
            return false;
    }
    return true;
}
static_assert(followsEnumOrder());
// Stream has value 24, and 24 + 1 matches the 25 rows. The check names the last enumerator, so a
// permission added after Stream must take its place here.
static_assert(static_cast<std::size_t>(Stream) + 1 == kCatalogue.size());

// A span needs its elements side by side, and in the table they are separated by names and keys,
// hence this copy of the permission column.
constexpr std::array<Permission, kCatalogue.size()> kOrder = [] {
    std::array<Permission, kCatalogue.size()> order{};
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        order[i] = kCatalogue[i].permission;
    return order;
}();

// The group lists are kept by hand and have their own order. They hold 7, 2, 6, 4 and 6 entries,
// together the 25 of the catalogue; a new permission must be added to exactly one of them.
constexpr Permission kServerGroup[] = {Administrator, ManageServerSettings, CreateChannels,
                                       EditChannels,  DeleteChannels,       ManageChannelOrder,
                                       ManageRoles};
constexpr Permission kInvitesGroup[] = {CreateInvites, ManageInvites};
constexpr Permission kModerationGroup[] = {KickMembers,    MuteMembers,    BanMembers,
                                           TimeoutMembers, ManageMessages, MoveMembers};
constexpr Permission kReactionsGroup[] = {AddReactions, ManageReactions, ManageCustomEmoji,
                                          UseExternalEmoji};
constexpr Permission kChannelGroup[] = {ViewChannel, SendMessages, ReadMessageHistory,
                                        Connect,     Speak,        Stream};

// The spans only point at the arrays above, which therefore have to outlive them.
constexpr std::array<PermissionGroup, 5> kGroups{{
    {u"server", kServerGroup},
    {u"invites", kInvitesGroup},
    {u"moderation", kModerationGroup},
    {u"reactions", kReactionsGroup},
    {u"channel", kChannelGroup},
}};

// The index is not range-checked, so `permission` must be a declared enumerator and not a number
// cast from outside.
const PermissionEntry& entry(Permission permission) {
    return kCatalogue[static_cast<std::size_t>(permission)];
}

} // namespace

std::span<const Permission> permissionCatalogue() {
    return kOrder;
}

QStringView permissionName(Permission permission) {
    return entry(permission).name;
}

// The match is exact and case-sensitive: "ManageRoles" is found, while its key stem "manageRoles"
// gives none.
std::optional<Permission> permissionFromName(QStringView name) {
    for (const PermissionEntry& candidate : kCatalogue) {
        if (candidate.name == name)
            return candidate.permission;
    }
    return std::nullopt;
}

QStringView permissionKey(Permission permission) {
    return entry(permission).key;
}

// Built from the key stem and not from the wire name, so the two can change independently.
QString permissionLabelKey(Permission permission) {
    return QStringLiteral("serverPermissions.%1.label").arg(permissionKey(permission));
}

QString permissionDescriptionKey(Permission permission) {
    return QStringLiteral("serverPermissions.%1.description").arg(permissionKey(permission));
}

QString PermissionGroup::titleKey() const {
    return QStringLiteral("serverSettings.permissions.group.%1.title").arg(key);
}

QString PermissionGroup::bodyKey() const {
    return QStringLiteral("serverSettings.permissions.group.%1.body").arg(key);
}

std::span<const PermissionGroup> permissionGroups() {
    return kGroups;
}

} // namespace parlevo::core
