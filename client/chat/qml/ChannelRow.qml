import QtQuick
import Parlevo.Ui

// One channel of the sidebar: its label ("# name" or the speaker and the
// name), highlighted while it is the one shown and bold while it has unread
// messages; a press opens it.
Rectangle {
    id: row
    required property string channelId
    required property string name
    required property string label
    required property bool voice
    required property bool active
    // Unread messages: the name shows bright and bold.
    required property bool unread
    signal opened(string channelId)

    height: Theme.controlHeight
    radius: Theme.radius
    color: active ? Theme.accentSoft : area.containsMouse ? Theme.surfaceHover : "transparent"
    border.width: activeFocus ? Theme.focusRingWidth : 0
    border.color: Theme.focusRing
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: row.opened(row.channelId)
    Keys.onReturnPressed: row.opened(row.channelId)
    Keys.onSpacePressed: row.opened(row.channelId)

    Icon {
        id: kind
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing * 3
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.fontBody
        height: width
        visible: row.voice
        name: "speaker"
        color: channelName.color
    }
    Text {
        id: channelName
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.spacing * 3 + (kind.visible ? kind.width + Theme.spacing * 2 : 0)
        anchors.rightMargin: Theme.spacing * 3
        textFormat: Text.PlainText
        text: row.label
        color: row.active || row.unread ? Theme.textPrimary : Theme.textBody
        font.pixelSize: Theme.fontBody
        font.weight: row.unread ? Font.DemiBold : Font.Normal
        elide: Text.ElideRight
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.opened(row.channelId)
    }
}
