import QtQuick
import Parlevo.Ui

// One of the title bar's window controls.
Rectangle {
    id: button
    required property string label
    required property string icon
    property bool danger: false
    signal activated

    width: Theme.windowButtonWidth
    height: parent ? parent.height : Theme.titleBarHeight
    color: area.containsMouse || activeFocus ? (danger ? Theme.danger : Theme.surfaceHover) : "transparent"
    border.width: activeFocus ? Theme.focusRingWidth : 0
    border.color: Theme.focusRing
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.activated()
    Keys.onReturnPressed: button.activated()
    Keys.onSpacePressed: button.activated()

    Icon {
        anchors.centerIn: parent
        width: Theme.fontBody
        height: width
        name: button.icon
        color: Theme.textPrimary
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.activated()
    }

    ThemedToolTip {
        visible: area.containsMouse
        text: button.label
    }
}
