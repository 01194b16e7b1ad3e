#include "client/chat/servers/SidebarMenus.h"

#include "client/core/permissions/PermissionChecks.h"

#include <algorithm>

namespace parlevo::chat {

namespace {

using Action = SidebarMenu::Action;
using core::Permission;

// Nothing here measures a menu: placement follows these pixel numbers alone, so they have to be
// kept in step with the menus as drawn.
constexpr qreal kContextMenuRight = 196;
constexpr qreal kContextMenuBottom = 96;
constexpr qreal kInsertMenuRight = 220;
constexpr qreal kInsertMenuBottom = 72;
constexpr QSizeF kPersonMenuSize{232, 320};
constexpr qreal kPersonSubmenuWidth = 240;
constexpr qreal kPersonMenuMargin = 12;

SidebarMenuEntry entry(Action action, const char* key, bool enabled = true) {
    return {action, QString::fromLatin1(key), enabled};
}

// The menu's groups in order, a separator between two non-empty ones.
QList<SidebarMenuEntry> joined(std::initializer_list<QList<SidebarMenuEntry>> groups) {
    QList<SidebarMenuEntry> entries;
    for (const QList<SidebarMenuEntry>& group : groups) {
        if (group.isEmpty())
            continue;
        // Entries collected so far mean an earlier group was not empty, so a separator neither
        // leads nor ends the menu. The groups {A}, {} and {B, C} give A, separator, B, C.
        if (!entries.isEmpty())
            entries.append(SidebarMenuEntry{});
        entries.append(group);
    }
    return entries;
}

bool isOwner(const Server* server, const QString& userId) {
    // The empty id is ruled out first, otherwise a server with an empty ownerId would count a
    // signed-out user as its owner.
    return server && !userId.isEmpty() && server->ownerId == userId;
}

// Settings and permissions stay listed but disabled without EditChannels;
// deleting is listed only when allowed.
QList<SidebarMenuEntry> itemEntries(const Server* server, const QString& userId) {
    // Callers check first that the user may do something; without that check the result would be a
    // menu of two disabled entries.
    const bool edit = core::hasServerPermission(server, Permission::EditChannels, userId);
    QList<SidebarMenuEntry> entries{entry(Action::Settings, "common.settings", edit),
                                    entry(Action::Permissions, "common.permissions", edit)};
    if (core::hasServerPermission(server, Permission::DeleteChannels, userId))
        entries.append(entry(Action::Delete, "common.delete"));
    return entries;
}

// Towards the top left only as far as the window goes.
qreal keptBefore(qreal at, qreal limit) {
    // Zero is applied last, so it wins over a negative limit: a window 150 px wide gives the
    // context menu a limit of 150 - 196 = -46, and the menu opens at 0.
    return std::max<qreal>(0, std::min(at, limit));
}

} // namespace

QList<SidebarMenuEntry> serverMenuEntries(const Server* server, const QString& userId) {
    if (!server)
        return {};
    const auto has = [server, &userId](Permission permission) {
        return core::hasServerPermission(server, permission, userId);
    };
    const bool owner = isOwner(server, userId);
    QList<SidebarMenuEntry> settings, invite, create;
    if (owner || has(Permission::ManageServerSettings) || has(Permission::ManageRoles) ||
        has(Permission::ManageInvites))
        settings.append(entry(Action::ServerSettings, "channelSidebar.serverMenu.settings"));
    if (has(Permission::CreateInvites))
        invite.append(entry(Action::CreateInvite, "channelSidebar.serverMenu.invite"));
    if (has(Permission::CreateChannels)) {
        create.append(entry(Action::CreateChannel, "channelSidebar.serverMenu.createChannel"));
        create.append(entry(Action::CreateCategory, "channelSidebar.serverMenu.createCategory"));
    }
    // One of the two is present in every case, so the menu is never empty for an existing server.
    // A member who holds only CreateInvites gets invite, separator, leave.
    const SidebarMenuEntry exit =
        owner ? entry(Action::DeleteServer, "channelSidebar.serverMenu.deleteServer")
              : entry(Action::LeaveServer, "channelSidebar.serverMenu.leaveServer");
    return joined({settings, invite, create, {exit}});
}

QList<SidebarMenuEntry> railMenuEntries(const Server* server, const QString& userId) {
    if (!server)
        return {};
    const bool owner = isOwner(server, userId);
    const QStringList& listed = server->currentUserPermissions;
    QList<SidebarMenuEntry> entries;
    if (owner || listed.contains(core::permissionName(Permission::ManageServerSettings)) ||
        listed.contains(core::permissionName(Permission::ManageRoles)))
        entries.append(entry(Action::ServerSettings, "serverSidebar.menu.settings"));
    entries.append(owner ? entry(Action::DeleteServer, "serverSidebar.menu.delete")
                         : entry(Action::LeaveServer, "serverSidebar.menu.leave"));
    return entries;
}

QList<SidebarMenuEntry> categoryMenuEntries(const Server* server, const QString& userId) {
    const bool create = core::hasServerPermission(server, Permission::CreateChannels, userId);
    // channelMenuEntries is empty exactly when neither editing nor deleting is allowed, so it
    // serves as that test here. A user who may only create passes it and sees Settings and
    // Permissions disabled.
    if (!create && channelMenuEntries(server, userId).isEmpty())
        return {};
    QList<SidebarMenuEntry> entries;
    if (create)
        entries.append(entry(Action::CreateChannel, "channelSidebar.serverMenu.createChannel"));
    entries.append(itemEntries(server, userId));
    return entries;
}

QList<SidebarMenuEntry> channelMenuEntries(const Server* server, const QString& userId) {
    // DeleteChannels alone is enough for a menu: Settings and Permissions are then disabled and
    // Delete is enabled.
    if (!core::hasServerPermission(server, Permission::EditChannels, userId) &&
        !core::hasServerPermission(server, Permission::DeleteChannels, userId))
        return {};
    return itemEntries(server, userId);
}

QList<SidebarMenuEntry> insertMenuEntries(const Server* server, const QString& userId) {
    if (!showsCreateButtons(server, userId))
        return {};
    return {entry(Action::CreateChannel, "channelSidebar.serverMenu.createChannel")};
}

bool showsCreateButtons(const Server* server, const QString& userId) {
    return core::hasServerPermission(server, Permission::CreateChannels, userId);
}

QPointF menuPosition(SidebarMenu::Placement placement, QPointF pointer, QSizeF window) {
    switch (placement) {
    case SidebarMenu::Placement::ContextMenu:
        return {keptBefore(pointer.x(), window.width() - kContextMenuRight),
                keptBefore(pointer.y(), window.height() - kContextMenuBottom)};
    case SidebarMenu::Placement::InsertMenu:
        return {keptBefore(pointer.x(), window.width() - kInsertMenuRight),
                keptBefore(pointer.y(), window.height() - kInsertMenuBottom)};
    case SidebarMenu::Placement::PersonMenu:
        // The margin at the top left wins when the window is too small.
        return {std::max(kPersonMenuMargin,
                         std::min(pointer.x(),
                                  window.width() - kPersonMenuSize.width() - kPersonMenuMargin)),
                std::max(kPersonMenuMargin,
                         std::min(pointer.y(),
                                  window.height() - kPersonMenuSize.height() - kPersonMenuMargin))};
    }
    // The switch has no default, so a compiler can warn when a new placement is not handled; a
    // value outside the enumerators keeps the pointer's position.
    return pointer;
}

bool submenuOpensLeft(qreal pointerX, qreal windowWidth) {
    // The widths add up to 484. In a window of 1000 px a pointer at 516 leaves exactly 484 and
    // opens right, while one at 517 opens left.
    return windowWidth - pointerX <
           kPersonMenuSize.width() + kPersonSubmenuWidth + kPersonMenuMargin;
}

} // namespace parlevo::chat
