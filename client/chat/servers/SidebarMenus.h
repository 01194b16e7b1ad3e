#pragma once

#include "client/chat/ChatRecords.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::chat {

// The entries of the channel sidebar's menus and where its menus open.
namespace SidebarMenu {
Q_NAMESPACE
QML_ELEMENT

// What a menu entry does; Separator is the line between two groups.
enum class Action {
    Separator,
    ServerSettings,
    CreateInvite,
    CreateChannel,
    CreateCategory,
    DeleteServer,
    LeaveServer,
    // On a category or a channel.
    Settings,
    Permissions,
    Delete,
};
Q_ENUM_NS(Action)

// Which menu is placed: the category and channel menus, the insert menu of
// a drop slot or the empty area, or the menu of a person in a voice channel.
enum class Placement { ContextMenu, InsertMenu, PersonMenu };
Q_ENUM_NS(Placement)

} // namespace SidebarMenu

// One entry of a sidebar menu: what it does and the catalogue key of its text
// (empty for a separator).
struct SidebarMenuEntry {
    Q_GADGET
    QML_VALUE_TYPE(sidebarMenuEntry)
    Q_PROPERTY(parlevo::chat::SidebarMenu::Action action MEMBER action)
    Q_PROPERTY(QString textKey MEMBER textKey)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(bool separator READ isSeparator)

public:
    SidebarMenu::Action action = SidebarMenu::Action::Separator;
    QString textKey;
    bool enabled = true;

    bool isSeparator() const { return action == SidebarMenu::Action::Separator; }
    bool operator==(const SidebarMenuEntry&) const = default;
};

// Every entry is shown only when `userId` may use it in `server` (none
// without a server).

// Settings (owner, server settings, roles or invites), invite, creating a
// channel and a category, then deleting (owner) or leaving the server; a
// separator stands between two groups that are both present.
QList<SidebarMenuEntry> serverMenuEntries(const Server* server, const QString& userId);
// A server's menu in the rail: settings for the owner or when the server's
// own permission list names server settings or roles (Administrator alone
// does not), then deleting (owner) or leaving.
QList<SidebarMenuEntry> railMenuEntries(const Server* server, const QString& userId);
// Create channel (inside it), settings and permissions (disabled without
// EditChannels), delete; nothing unless one of creating, editing or
// deleting channels is allowed.
QList<SidebarMenuEntry> categoryMenuEntries(const Server* server, const QString& userId);
// The category's entries without creating; nothing unless editing or
// deleting channels is allowed.
QList<SidebarMenuEntry> channelMenuEntries(const Server* server, const QString& userId);
// A drop slot or the empty area of the tree: creating a channel there.
QList<SidebarMenuEntry> insertMenuEntries(const Server* server, const QString& userId);
// The toolbar's add-channel and add-category buttons.
bool showsCreateButtons(const Server* server, const QString& userId);

// Where a menu opened at `pointer` goes in a window of `window` size: at
// the pointer, but the context menus keep 196 px from the right edge and
// 96 px from the bottom (the insert menu 220 and 72), and the person menu
// keeps its 232 by 320 px at least 12 px inside the window.
QPointF menuPosition(SidebarMenu::Placement placement, QPointF pointer, QSizeF window);
// The person menu's submenu opens to the left when the menu, the submenu
// and a margin (232 + 240 + 12 px) do not fit right of the pointer.
bool submenuOpensLeft(qreal pointerX, qreal windowWidth);

} // namespace parlevo::chat
