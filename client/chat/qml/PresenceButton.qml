pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlevo.Chat
import Parlevo.Ui

// The user's own presence in the dock: a dot and the status in its colour;
// pressing it offers the four choices, the current one marked. The menu
// closes on a choice, a press outside it or Escape.
AbstractButton {
    id: button
    required property OwnPresence presence

    objectName: "presenceButton"
    implicitWidth: row.implicitWidth + Theme.spacing * 4
    implicitHeight: Theme.controlHeight
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: button.presence.statusLabel
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: menu.open()

    background: Rectangle {
        radius: Theme.radius
        color: button.hovered || menu.visible ? Theme.surfaceHover : "transparent"
        border.width: button.visualFocus ? Theme.focusRingWidth : 0
        border.color: Theme.focusRing
    }
    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing * 2
        leftPadding: Theme.spacing * 2
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.spacing * 2.5
            height: width
            radius: width / 2
            color: button.presence.statusColour
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: button.presence.statusLabel
            color: button.presence.saving ? Theme.textSecondary : button.presence.statusColour
            font.pixelSize: Theme.fontSmall
        }
    }

    Menu {
        id: menu
        objectName: "presenceMenu"
        y: -height - Theme.spacing
        Instantiator {
            model: button.presence.choices
            delegate: MenuItem {
                id: choice
                required property var modelData
                objectName: "presence:" + modelData.value
                text: modelData.label
                checkable: true
                checked: modelData.current
                Accessible.name: text
                onTriggered: button.presence.choose(choice.modelData.value)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
