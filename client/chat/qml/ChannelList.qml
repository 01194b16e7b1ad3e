import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The open server's channel tree: categories and top-level channels in
// display order, each category with its own channels; choosing a channel
// shows it in the centre. Live changes arrive as row changes, so rows,
// focus and scroll position stay where they are.
Rectangle {
    id: list
    required property Workspace workspace
    // The dialogs cover the whole window, so the view above owns them.
    required property ChannelDialog channelDialog
    required property ServerExitDialog exitDialog
    required property QuickOverrideDialog overridesDialog
    required property ServerSettingsDialog settingsDialog
    readonly property ChannelTreeModel tree: workspace.channelTree
    readonly property ChannelSidebar sidebar: workspace.sidebar
    // Categories the user folded, by id; kept for the life of the sidebar.
    property var collapsedIds: ({})
    color: Theme.surfaceRaised

    function toggle(categoryId: string) {
        const next = Object.assign({}, collapsedIds);
        if (next[categoryId])
            delete next[categoryId];
        else
            next[categoryId] = true;
        collapsedIds = next;
    }

    // The server's header: its name and the menu of what the user may do
    // with the server.
    Rectangle {
        id: heading
        objectName: "serverHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.spacing * 2
        height: Theme.controlHeight + Theme.spacing * 2
        radius: Theme.radius
        color: headingArea.containsMouse ? Theme.surfaceHover : "transparent"
        border.width: activeFocus ? Theme.focusRingWidth : 0
        border.color: Theme.focusRing
        activeFocusOnTab: true
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: I18n.t("channelSidebar.serverMenuAria", { "name": list.workspace.activeServerName })
        Accessible.onPressAction: list.openServerMenu(heading, 0, height)
        Keys.onReturnPressed: list.openServerMenu(heading, 0, height)
        Keys.onSpacePressed: list.openServerMenu(heading, 0, height)

        Text {
            anchors.left: parent.left
            anchors.right: chevron.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.spacing * 2
            textFormat: Text.PlainText
            text: list.workspace.activeServerName
            color: Theme.textPrimary
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing * 2
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "⌄"
            color: Theme.textSecondary
            font.pixelSize: Theme.fontTitle
            Accessible.ignored: true
        }
        MouseArea {
            id: headingArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: mouse => list.openServerMenu(heading, mouse.x, mouse.y)
        }
    }

    // The toolbar: a label and, for those who may, the two create buttons.
    Row {
        id: toolbar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.leftMargin: Theme.spacing * 4
        anchors.rightMargin: Theme.spacing * 2
        height: Theme.controlHeight
        spacing: Theme.spacing

        Text {
            width: toolbar.width - (addChannel.visible ? addChannel.width + addCategory.width + toolbar.spacing * 2 : 0)
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: I18n.t("channelSidebar.toolbar.channels")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            font.weight: Font.DemiBold
        }
        ToolButton {
            id: addChannel
            visible: list.sidebar.canCreateChannels
            text: "#"
            Accessible.name: I18n.t("channelSidebar.toolbar.addChannel")
            onClicked: list.channelDialog.showCreate(ChannelDialog.CreateChannel, "", "", -1)
        }
        ToolButton {
            id: addCategory
            visible: list.sidebar.canCreateChannels
            text: "≡"
            Accessible.name: I18n.t("channelSidebar.toolbar.addCategory")
            onClicked: list.channelDialog.showCreate(ChannelDialog.CreateCategory, "", "", -1)
        }
    }

    EntryMenu {
        id: serverMenu
        entries: list.sidebar.serverMenu
        // The settings only once one of their tabs is offered.
        hidden: list.workspace.settings.tabs.length > 0 ? [] : [SidebarMenu.ServerSettings]
        onChosen: action => {
            switch (action) {
            case SidebarMenu.ServerSettings:
                list.settingsDialog.show();
                break;
            case SidebarMenu.CreateInvite:
                list.workspace.invites.show();
                break;
            case SidebarMenu.CreateChannel:
                list.channelDialog.showCreate(ChannelDialog.CreateChannel, "", "", -1);
                break;
            case SidebarMenu.CreateCategory:
                list.channelDialog.showCreate(ChannelDialog.CreateCategory, "", "", -1);
                break;
            case SidebarMenu.DeleteServer:
            case SidebarMenu.LeaveServer:
                list.exitDialog.show(list.workspace.activeServerId, list.workspace.activeServerName,
                                     action === SidebarMenu.DeleteServer, false);
                break;
            }
        }
    }

    // The menu of a category or a channel; `target` says which.
    EntryMenu {
        id: itemMenu
        property string itemId
        property string itemName
        property string itemTopic
        property bool category: false
        entries: category ? list.sidebar.categoryMenu : list.sidebar.channelMenu
        onChosen: action => {
            switch (action) {
            case SidebarMenu.CreateChannel:
                list.channelDialog.showCreate(ChannelDialog.CreateChannel, itemId, itemName, -1);
                break;
            case SidebarMenu.Settings:
                list.channelDialog.show(category ? ChannelDialog.EditCategory : ChannelDialog.EditChannel,
                                        itemId, itemName, itemTopic);
                break;
            case SidebarMenu.Delete:
                list.channelDialog.show(category ? ChannelDialog.DeleteCategory : ChannelDialog.DeleteChannel,
                                        itemId, itemName, "");
                break;
            case SidebarMenu.Permissions:
                list.overridesDialog.showFor(category, itemId, itemName);
                break;
            }
        }
    }

    function openServerMenu(anchor: Item, x: real, y: real) {
        if (serverMenu.shown.length > 0)
            serverMenu.popup(anchor, x, y);
    }

    function openItemMenu(anchor: Item, x: real, y: real, id: string, name: string, topic: string,
                          isCategory: bool) {
        itemMenu.itemId = id;
        itemMenu.itemName = name;
        itemMenu.itemTopic = topic;
        itemMenu.category = isCategory;
        if (itemMenu.shown.length > 0)
            itemMenu.popup(anchor, x, y);
    }

    // The insert menu of a drop slot, or of the tree's empty area (the end of
    // the top level): a channel created at that slot. Right clicks on rows go
    // to the rows above it.
    EntryMenu {
        id: insertMenu
        property string categoryId
        property string categoryName
        property int slotIndex: -1
        entries: list.sidebar.insertMenu
        onChosen: action => {
            if (action === SidebarMenu.CreateChannel)
                list.channelDialog.showCreate(ChannelDialog.CreateChannel, categoryId, categoryName, slotIndex);
        }
    }
    MouseArea {
        id: emptyArea
        anchors.fill: topLevel
        acceptedButtons: Qt.RightButton
        onClicked: mouse => list.openInsertMenu(emptyArea, mouse.x, mouse.y, "", "", -1)
    }

    function openInsertMenu(anchor: Item, x: real, y: real, categoryId: string, categoryName: string,
                            index: int) {
        if (gesture.active || insertMenu.shown.length === 0)
            return;
        insertMenu.categoryId = categoryId;
        insertMenu.categoryName = categoryName;
        insertMenu.slotIndex = index;
        insertMenu.popup(anchor, x, y);
    }

    // The thin gap before a row, after the last one, or at the end of a
    // category: where a dragged entry can land, and where a right click
    // creates a channel. An empty category id is the top level.
    component DropSlot: Item {
        id: slot
        required property string categoryId
        property string categoryName
        required property int slotIndex
        readonly property string dropRole: "slot"
        signal menuRequested(Item at, real x, real y)
        objectName: "slot:" + categoryId + ":" + slotIndex
        height: Theme.spacing
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: mouse => slot.menuRequested(slot, mouse.x, mouse.y)
        }
    }

    // Dragging rows, category headers and people: its state, the marker of
    // the target and the floating preview, above the tree.
    ChannelTreeDrag {
        id: gesture
        anchors.fill: parent
        z: 2
        sidebar: list.sidebar
        view: topLevel
    }

    ListView {
        id: topLevel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing * 2
        clip: true
        // The slots between the rows keep them apart.
        spacing: 0
        // The slot after the last top-level entry. Qt 6.4's linter cannot
        // follow the footer's scope out to the view.
        // qmllint disable unqualified
        footer: DropSlot {
            width: topLevel.width
            categoryId: ""
            slotIndex: topLevel.count
            onMenuRequested: (at, x, y) => list.openInsertMenu(at, x, y, "", "", slotIndex)
        }
        // qmllint enable unqualified
        model: DelegateModel {
            id: entries
            model: list.tree

            // A top-level entry: a channel, or a category with its channels.
            // Its inline components reach the entry's and the list's ids,
            // which Qt 6.4's linter cannot follow out of a delegate.
            // qmllint disable unqualified
            delegate: Column {
                id: entry
                required property int index
                required property string itemId
                required property string name
                required property string label
                required property int kind
                required property int channelKind
                required property bool active
                required property bool unread
                required property string tagBadge
                required property var participantNames
                required property var participantIds
                required property string topic
                readonly property bool isCategory: kind === ChannelTreeModel.Category
                readonly property bool expanded: isCategory && !list.collapsedIds[itemId]
                // A category's header and body take a dropped channel at
                // its end.
                readonly property string dropRole: isCategory ? "category" : ""
                width: ListView.view.width
                spacing: 0
                opacity: gesture.active && gesture.itemId === itemId ? 0.5 : 1

                DropSlot {
                    width: entry.width
                    categoryId: ""
                    slotIndex: entry.index
                    onMenuRequested: (at, x, y) => list.openInsertMenu(at, x, y, "", "", slotIndex)
                }

                Loader {
                    active: !entry.isCategory
                    width: parent.width
                    sourceComponent: ChannelRow {
                        readonly property string dropRole: voice ? "voice" : ""
                        channelId: entry.itemId
                        name: entry.name
                        label: entry.label
                        voice: entry.channelKind === ChannelTreeModel.Voice
                        active: entry.active
                        unread: entry.unread
                        tagBadge: entry.tagBadge
                        participantNames: entry.participantNames
                        participantIds: entry.participantIds
                        topic: entry.topic
                        dragging: gesture.active
                        onOpened: channelId => list.workspace.openChannel(channelId)
                        onMenuRequested: (at, x, y) => list.openItemMenu(at, x, y, entry.itemId, entry.name,
                                                                         entry.topic, false)
                        onDragPressed: (at, x, y, userId, userName) => {
                            if (userId === "")
                                gesture.pressItem(at, x, y, entry.kind, entry.itemId, entry.channelKind, entry.label);
                            else
                                gesture.pressPerson(at, x, y, userId, userName, entry.itemId);
                        }
                        onDragMoved: (at, x, y) => gesture.dragTo(at, x, y)
                        onDragReleased: (at, x, y) => gesture.drop(at, x, y)
                        onDragCanceled: gesture.abandon()
                    }
                }

                Loader {
                    active: entry.isCategory
                    width: parent.width
                    sourceComponent: Rectangle {
                        id: header
                        objectName: "category:" + entry.itemId
                        height: Theme.controlHeight
                        color: "transparent"
                        radius: Theme.radius
                        border.width: activeFocus ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: entry.name
                        Accessible.onPressAction: list.toggle(entry.itemId)
                        Keys.onReturnPressed: list.toggle(entry.itemId)
                        Keys.onSpacePressed: list.toggle(entry.itemId)
                        Keys.onMenuPressed: list.openItemMenu(header, 0, header.height, entry.itemId,
                                                              entry.name, "", true)

                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: Theme.spacing * 2
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: (entry.expanded ? "▾ " : "▸ ") + entry.name
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontSmall
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        MouseArea {
                            id: headerArea
                            // The gesture became a drag: its release does not
                            // fold the category as well.
                            property bool dragged: false
                            anchors.fill: parent
                            acceptedButtons: Qt.LeftButton | Qt.RightButton
                            preventStealing: true
                            onPressed: mouse => {
                                dragged = false;
                                if (mouse.button === Qt.LeftButton)
                                    gesture.pressItem(headerArea, mouse.x, mouse.y, entry.kind, entry.itemId,
                                                   entry.channelKind, entry.name);
                            }
                            onPositionChanged: mouse => {
                                if (!(headerArea.pressedButtons & Qt.LeftButton))
                                    return;
                                gesture.dragTo(headerArea, mouse.x, mouse.y);
                                if (gesture.active)
                                    dragged = true;
                            }
                            onReleased: mouse => {
                                if (mouse.button === Qt.LeftButton)
                                    gesture.drop(headerArea, mouse.x, mouse.y);
                            }
                            onCanceled: gesture.abandon()
                            onClicked: mouse => {
                                if (mouse.button === Qt.RightButton)
                                    list.openItemMenu(header, mouse.x, mouse.y, entry.itemId, entry.name, "", true);
                                else if (!dragged)
                                    list.toggle(entry.itemId);
                            }
                        }
                    }
                }

                // The category's own channels, each after its slot.
                Repeater {
                    id: channels
                    model: DelegateModel {
                        model: entry.expanded ? list.tree : null
                        rootIndex: entries.modelIndex(entry.index)
                        delegate: Column {
                            id: child
                            required property int index
                            required property string itemId
                            required property string name
                            required property string label
                            required property int channelKind
                            required property bool active
                            required property bool unread
                            required property string tagBadge
                            required property var participantNames
                            required property var participantIds
                            required property string topic
                            width: entry.width
                            opacity: gesture.active && gesture.itemId === itemId ? 0.5 : 1

                            DropSlot {
                                width: child.width
                                categoryId: entry.itemId
                                categoryName: entry.name
                                slotIndex: child.index
                                onMenuRequested: (at, x, y) => list.openInsertMenu(at, x, y, categoryId,
                                                                                   categoryName, slotIndex)
                            }
                            ChannelRow {
                                readonly property string dropRole: voice ? "voice" : ""
                                width: child.width
                                channelId: child.itemId
                                name: child.name
                                label: child.label
                                voice: child.channelKind === ChannelTreeModel.Voice
                                active: child.active
                                unread: child.unread
                                tagBadge: child.tagBadge
                                participantNames: child.participantNames
                                participantIds: child.participantIds
                                topic: child.topic
                                dragging: gesture.active
                                onOpened: channelId => list.workspace.openChannel(channelId)
                                onMenuRequested: (at, x, y) => list.openItemMenu(at, x, y, child.itemId, child.name,
                                                                                 child.topic, false)
                                onDragPressed: (at, x, y, userId, userName) => {
                                    if (userId === "")
                                        gesture.pressItem(at, x, y, ChannelTreeModel.Channel, child.itemId,
                                                       child.channelKind, child.label);
                                    else
                                        gesture.pressPerson(at, x, y, userId, userName, child.itemId);
                                }
                                onDragMoved: (at, x, y) => gesture.dragTo(at, x, y)
                                onDragReleased: (at, x, y) => gesture.drop(at, x, y)
                                onDragCanceled: gesture.abandon()
                            }
                        }
                    }
                }
                // The end of an open category.
                DropSlot {
                    width: entry.width
                    visible: entry.expanded
                    categoryId: entry.itemId
                    categoryName: entry.name
                    slotIndex: channels.count
                    onMenuRequested: (at, x, y) => list.openInsertMenu(at, x, y, categoryId, categoryName,
                                                                       slotIndex)
                }
            }
            // qmllint enable unqualified
        }
    }
}
