import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The server's roles: the list on the left, where a role can be chosen,
// created or dragged to another place, and the draft of the chosen role
// beside it.
Item {
    id: tab
    required property RoleEditor editor

    // A press on a role that may become a drag to another slot. Slot s is
    // the gap above the role at row s; the default role stays last, so the
    // gap above it is the last slot.
    QtObject {
        id: gesture
        property bool pressed: false
        property bool active: false
        // The press became a drag: the click that ends it selects nothing.
        property bool dragged: false
        // Where the press was, in the list's coordinates.
        property point origin
        property string roleId
        property int slot: -1
        // The slot's line, in the tab's coordinates.
        property real slotY
    }

    function press(at: Item, x: real, y: real, roleId: string) {
        gesture.pressed = true;
        gesture.active = false;
        gesture.dragged = false;
        gesture.slot = -1;
        gesture.roleId = roleId;
        gesture.origin = at.mapToItem(roleList, x, y);
    }

    function dragTo(at: Item, x: real, y: real) {
        if (!gesture.pressed)
            return;
        const point = at.mapToItem(roleList, x, y);
        if (!gesture.active) {
            if (!editor.startsDrag(gesture.origin, point) || !editor.canDragRole(gesture.roleId))
                return;
            gesture.active = true;
            gesture.dragged = true;
        }
        retarget(point.y + roleList.contentY);
    }

    function drop(at: Item, x: real, y: real) {
        if (gesture.active)
            dragTo(at, x, y);
        const active = gesture.active;
        const roleId = gesture.roleId;
        const slot = gesture.slot;
        cancel();
        if (active && slot >= 0)
            editor.submitDrop(roleId, slot);
    }

    function cancel() {
        gesture.pressed = false;
        gesture.active = false;
        gesture.slot = -1;
    }

    // The offered slot nearest to a point of the list's content, or none
    // above the roles the user may not move past.
    function retarget(contentY: real) {
        let row = roleList.indexAt(0, contentY);
        if (row < 0)
            row = contentY < 0 ? 0 : roleList.count - 1;
        const item = roleList.itemAtIndex(row);
        if (item === null) {
            gesture.slot = -1;
            return;
        }
        const below = contentY >= item.y + item.height / 2;
        const slot = Math.min(below ? row + 1 : row, roleList.count - 1);
        const slotItem = roleList.itemAtIndex(slot);
        if (slot < editor.firstDropSlot || slotItem === null) {
            gesture.slot = -1;
            return;
        }
        gesture.slot = slot;
        gesture.slotY = roleList.mapToItem(tab, 0, slotItem.y - roleList.contentY).y;
    }

    Shortcut {
        sequence: "Escape"
        enabled: gesture.pressed
        onActivated: tab.cancel()
    }
    // Another window took the focus.
    Connections {
        target: tab.Window.window
        enabled: gesture.pressed
        function onActiveChanged() {
            if (!tab.Window.window.active)
                tab.cancel();
        }
    }

    Rectangle {
        id: side
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Theme.sideColumnWidth
        radius: Theme.radius
        color: Theme.surface

        Text {
            anchors.left: parent.left
            anchors.right: createButton.left
            anchors.verticalCenter: createButton.verticalCenter
            anchors.leftMargin: Theme.spacing * 3
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.roles.sidebarTitle")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            font.weight: Font.DemiBold
        }
        ToolButton {
            id: createButton
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.spacing * 2
            enabled: tab.editor.canCreate && !tab.editor.busy
            text: "+"
            Accessible.name: I18n.t("serverSettings.roles.createAria")
            contentItem: Text {
                textFormat: Text.PlainText
                text: createButton.text
                color: createButton.enabled ? Theme.textPrimary : Theme.textSecondary
                font.pixelSize: Theme.fontTitle
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: Theme.controlHeight
                implicitHeight: Theme.controlHeight
                radius: Theme.radius
                color: createButton.hovered || createButton.down ? Theme.surfaceHover : "transparent"
                border.width: createButton.visualFocus ? Theme.focusRingWidth : 0
                border.color: Theme.focusRing
            }
            Accessible.onPressAction: tab.editor.submitCreate()
            onClicked: tab.editor.submitCreate()
        }

        ListView {
            id: roleList
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: createButton.bottom
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing * 2
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: tab.editor.roles

            // qmllint disable unqualified
            delegate: Rectangle {
                id: role
                required property int index
                required property string roleId
                required property string name
                required property string swatch
                required property bool system
                readonly property bool selected: tab.editor.selectedRoleId === roleId
                width: ListView.view.width
                height: Theme.controlHeight
                radius: Theme.radius
                color: selected ? Theme.accentSoft : roleArea.containsMouse ? Theme.surfaceHover : "transparent"
                border.width: activeFocus ? Theme.focusRingWidth : 0
                border.color: Theme.focusRing
                opacity: gesture.active && gesture.roleId === roleId ? 0.5 : 1
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: name
                Accessible.onPressAction: tab.editor.select(roleId)
                Keys.onReturnPressed: tab.editor.select(roleId)
                Keys.onSpacePressed: tab.editor.select(roleId)

                Rectangle {
                    id: dot
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacing * 3
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.spacing * 3
                    height: width
                    radius: width / 2
                    color: role.swatch
                }
                Text {
                    anchors.left: dot.right
                    anchors.right: chip.visible ? chip.left : parent.right
                    anchors.leftMargin: Theme.spacing * 2
                    anchors.rightMargin: Theme.spacing * 2
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: role.name
                    color: role.selected ? Theme.textPrimary : Theme.textBody
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: chip
                    visible: role.system
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacing * 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipText.implicitWidth + Theme.spacing * 3
                    height: chipText.implicitHeight + Theme.spacing
                    radius: height / 2
                    color: Theme.surfaceRaised
                    border.width: Theme.borderWidth
                    border.color: Theme.border
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: I18n.t("serverSettings.roles.systemChip")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                    }
                }

                MouseArea {
                    id: roleArea
                    anchors.fill: parent
                    hoverEnabled: true
                    preventStealing: true
                    onPressed: mouse => tab.press(roleArea, mouse.x, mouse.y, role.roleId)
                    onPositionChanged: mouse => {
                        if (roleArea.pressed)
                            tab.dragTo(roleArea, mouse.x, mouse.y);
                    }
                    onReleased: mouse => tab.drop(roleArea, mouse.x, mouse.y)
                    onCanceled: tab.cancel()
                    onClicked: {
                        if (!gesture.dragged)
                            tab.editor.select(role.roleId);
                    }
                }
            }
            // qmllint enable unqualified
        }

        Text {
            anchors.left: roleList.left
            anchors.right: roleList.right
            anchors.top: roleList.top
            anchors.margins: Theme.spacing * 2
            visible: roleList.count === 0
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.roles.empty")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
    }

    // Where the dragged role would land.
    Rectangle {
        visible: gesture.active && gesture.slot >= 0
        z: 2
        x: roleList.mapToItem(tab, 0, 0).x
        y: gesture.slotY - height / 2
        width: roleList.width
        height: Theme.focusRingWidth
        radius: height / 2
        color: Theme.accent
    }

    RoleForm {
        anchors.left: side.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.leftMargin: Theme.spacing * 6
        visible: tab.editor.selectedRoleId !== ""
        editor: tab.editor
    }
}
