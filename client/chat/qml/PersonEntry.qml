import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Ui

// One person in a list of the friends overview: picture with presence,
// name, user name and presence (or a line of its own), and the list's own
// buttons at the right. The picture and the name open the profile.
Rectangle {
    id: entry
    property string userId
    property string name
    property string username
    property string initial
    property string avatarUrl
    property string presenceLabel
    property string presenceColour
    // Shown in place of the presence, when set.
    property string detail: ""
    default property alias actions: actionRow.data
    signal profileRequested

    height: Theme.controlHeight + Theme.spacing * 4
    radius: Theme.radius
    color: hover.hovered ? Theme.surfaceHover : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: entry.name + ", @" + entry.username + ", " + (entry.detail !== "" ? entry.detail : entry.presenceLabel)

    HoverHandler {
        id: hover
    }

    AbstractButton {
        id: person
        objectName: "person:" + entry.userId
        anchors.left: parent.left
        anchors.right: actionRow.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.leftMargin: Theme.spacing * 2
        anchors.rightMargin: Theme.spacing * 2
        Accessible.role: Accessible.Button
        Accessible.name: entry.name
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: entry.profileRequested()
        background: Rectangle {
            color: "transparent"
            radius: Theme.radius
            border.width: person.visualFocus ? Theme.focusRingWidth : 0
            border.color: Theme.focusRing
        }
        Item {
            anchors.fill: parent
            PersonAvatar {
                id: avatar
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                imageUrl: entry.avatarUrl
                initial: entry.initial
                presenceColour: entry.presenceColour
            }
            Column {
                anchors.left: avatar.right
                anchors.right: parent.right
                anchors.leftMargin: Theme.spacing * 3
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: entry.name
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Row {
                    width: parent.width
                    spacing: Theme.spacing * 2
                    Text {
                        id: handle
                        width: Math.min(implicitWidth, parent.width / 2)
                        textFormat: Text.PlainText
                        text: "@" + entry.username
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSmall
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width - handle.width - parent.spacing
                        textFormat: Text.PlainText
                        text: entry.detail !== "" ? entry.detail : entry.presenceLabel
                        color: entry.detail !== "" || entry.presenceColour === "" ? Theme.textBody : entry.presenceColour
                        font.pixelSize: Theme.fontSmall
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing * 2
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing * 2
    }
}
