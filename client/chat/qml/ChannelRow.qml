import QtQuick
import Parlevo.Ui

// One channel of the sidebar: its label ("# name" or the speaker and the
// name), highlighted while it is the one shown and bold while it has unread
// messages; a press opens it. A voice channel also shows how many people
// are in it and their names.
Column {
    id: channel
    required property string channelId
    required property string name
    required property string label
    required property bool voice
    required property bool active
    // Unread messages: the name shows bright and bold.
    required property bool unread
    required property string topic
    // Who is in a voice channel; empty for text channels.
    required property var participantNames
    signal opened(string channelId)
    // A right click or the menu key: the channel's menu, at a point of `at`.
    signal menuRequested(Item at, real x, real y)

    spacing: 0

    Rectangle {
        id: row
        width: channel.width
        height: Theme.controlHeight
        radius: Theme.radius
        color: channel.active ? Theme.accentSoft : area.containsMouse ? Theme.surfaceHover : "transparent"
        border.width: activeFocus ? Theme.focusRingWidth : 0
        border.color: Theme.focusRing
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: channel.name
        Accessible.onPressAction: channel.opened(channel.channelId)
        Keys.onReturnPressed: channel.opened(channel.channelId)
        Keys.onSpacePressed: channel.opened(channel.channelId)
        Keys.onMenuPressed: channel.menuRequested(row, 0, row.height)

        Icon {
            id: kind
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing * 3
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.fontBody
            height: width
            visible: channel.voice
            name: "speaker"
            color: channelName.color
        }
        Text {
            id: channelName
            anchors.left: parent.left
            anchors.right: count.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.spacing * 3 + (kind.visible ? kind.width + Theme.spacing * 2 : 0)
            anchors.rightMargin: Theme.spacing * 2
            textFormat: Text.PlainText
            text: channel.label
            color: channel.active || channel.unread ? Theme.textPrimary : Theme.textBody
            font.pixelSize: Theme.fontBody
            font.weight: channel.unread ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
        }
        Text {
            id: count
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing * 3
            anchors.verticalCenter: parent.verticalCenter
            visible: channel.voice && channel.participantNames.length > 0
            width: visible ? implicitWidth : 0
            textFormat: Text.PlainText
            text: channel.participantNames.length
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton)
                    channel.menuRequested(row, mouse.x, mouse.y);
                else
                    channel.opened(channel.channelId);
            }
        }
    }

    // The delegate reaches the row's id; Qt 6.4's linter cannot follow a
    // delegate's scope outwards (marked line).
    Repeater {
        model: channel.participantNames
        delegate: Text {
            required property string modelData
            x: Theme.spacing * 9
            width: channel.width - x  // qmllint disable unqualified
            height: Theme.controlHeight * 0.75
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: modelData
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
        }
    }
}
