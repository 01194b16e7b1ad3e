import QtQuick
import Parlevo.Ui

// One channel of the sidebar: its label ("# name" or the speaker and the
// name), highlighted while it is the one shown and bold while it has unread
// messages; a press opens it. A voice channel also shows how many people
// are in it and their names.
//
// A left press on the row or on one of its people may become a drag; the
// list above decides, so the row only reports the gesture.
Column {
    id: channel
    required property string channelId
    required property string name
    required property string label
    required property bool voice
    required property bool active
    // Unread messages: the name shows bright and bold.
    required property bool unread
    // Unread mentions of the user: "" at none.
    required property string tagBadge
    required property string topic
    // Who is in a voice channel, names and user ids in the same order;
    // empty for text channels.
    required property var participantNames
    required property var participantIds
    // A drag of the sidebar runs: the release that ends it is no click.
    required property bool dragging
    signal opened(string channelId)
    // A right click or the menu key: the channel's menu, at a point of `at`.
    signal menuRequested(Item at, real x, real y)
    // The gesture, each point in `at`'s coordinates. `userId` names the
    // person pressed, empty for the row itself.
    signal dragPressed(Item at, real x, real y, string userId, string userName)
    signal dragMoved(Item at, real x, real y)
    signal dragReleased(Item at, real x, real y)
    signal dragCanceled()

    objectName: "channel:" + channelId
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
        Accessible.description: channel.tagBadge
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
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.spacing * 3 + (kind.visible ? kind.width + Theme.spacing * 2 : 0)
            // Clear of the count (a width bound on the count loops).
            anchors.rightMargin: Theme.spacing * 5 + (count.visible ? count.implicitWidth : 0)
                                 + (tag.visible ? tag.width + Theme.spacing : 0)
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
            textFormat: Text.PlainText
            text: channel.participantNames.length
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
        }
        Rectangle {
            id: tag
            objectName: "tagBadge:" + channel.channelId
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing * 3
            anchors.verticalCenter: parent.verticalCenter
            visible: channel.tagBadge !== ""
            width: Math.max(height, tagText.implicitWidth + Theme.spacing * 2)
            height: Theme.fontCaption + Theme.spacing * 2
            radius: height / 2
            color: Theme.danger
            // The row tells the count itself.
            Accessible.ignored: true
            Text {
                id: tagText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: channel.tagBadge
                color: Theme.textOnAccent
                font.pixelSize: Theme.fontCaption
            }
        }
        MouseArea {
            id: area
            // The gesture became a drag: its release must not open the
            // channel as well.
            property bool dragged: false
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            // The list scrolls with the wheel; a press held here may become
            // a drag, which the list must not take over as a flick.
            preventStealing: true
            onPressed: mouse => {
                dragged = false;
                if (mouse.button === Qt.LeftButton)
                    channel.dragPressed(area, mouse.x, mouse.y, "", "");
            }
            onPositionChanged: mouse => {
                if (!(area.pressedButtons & Qt.LeftButton))
                    return;
                channel.dragMoved(area, mouse.x, mouse.y);
                if (channel.dragging)
                    dragged = true;
            }
            onReleased: mouse => {
                if (mouse.button === Qt.LeftButton)
                    channel.dragReleased(area, mouse.x, mouse.y);
            }
            onCanceled: channel.dragCanceled()
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton)
                    channel.menuRequested(row, mouse.x, mouse.y);
                else if (!dragged)
                    channel.opened(channel.channelId);
            }
        }
    }

    // The delegate reaches the row's ids; Qt 6.4's linter cannot follow a
    // delegate's scope outwards.
    // qmllint disable unqualified
    Repeater {
        model: channel.participantNames.length
        delegate: Text {
            id: person
            required property int index
            readonly property string userId: channel.participantIds[index] ?? ""
            objectName: "person:" + userId
            x: Theme.spacing * 9
            width: channel.width - x
            height: Theme.controlHeight * 0.75
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: channel.participantNames[index] ?? ""
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight

            // A person is dragged onto another voice channel.
            MouseArea {
                id: personArea
                anchors.fill: parent
                preventStealing: true
                onPressed: mouse => channel.dragPressed(personArea, mouse.x, mouse.y, person.userId, person.text)
                onPositionChanged: mouse => channel.dragMoved(personArea, mouse.x, mouse.y)
                onReleased: mouse => channel.dragReleased(personArea, mouse.x, mouse.y)
                onCanceled: channel.dragCanceled()
            }
        }
    }
    // qmllint enable unqualified
}
