import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// A server invite sent as a message: the server's picture (or initials),
// name and member count, whether the invite still works, and the button
// that joins the server or opens it.
Rectangle {
    id: view
    required property InviteCard card

    implicitWidth: Theme.dialogWidth
    implicitHeight: layout.implicitHeight + Theme.spacing * 6
    radius: Theme.radius
    color: Theme.surfaceRaised
    border.width: Theme.borderWidth
    border.color: Theme.border
    Accessible.role: Accessible.Grouping
    Accessible.name: I18n.t("social.inviteCard.kicker") + ": " + view.card.serverName

    Column {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.spacing * 3
        spacing: Theme.spacing * 2

        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: I18n.t("social.inviteCard.kicker")
            color: Theme.accentLight
            font.pixelSize: Theme.fontCaption
            font.weight: Font.DemiBold
            font.capitalization: Font.AllUppercase
        }
        Item {
            width: parent.width
            height: Math.max(icon.height, details.implicitHeight, join.height)

            Rectangle {
                id: icon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: view.card.state !== InviteCard.Loading && view.card.state !== InviteCard.Unavailable
                width: visible ? Theme.controlHeight + Theme.spacing * 2 : 0
                height: Theme.controlHeight + Theme.spacing * 2
                radius: Theme.radius
                color: Theme.accentSoft
                clip: true
                Text {
                    anchors.centerIn: parent
                    visible: picture.status !== Image.Ready
                    textFormat: Text.PlainText
                    text: view.card.serverInitials
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Bold
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: view.card.serverIconUrl
                    sourceSize.width: width
                    sourceSize.height: height
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                }
            }
            Column {
                id: details
                anchors.left: icon.right
                anchors.right: join.left
                anchors.leftMargin: icon.visible ? Theme.spacing * 3 : 0
                anchors.rightMargin: Theme.spacing * 2
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacing / 2

                Text {
                    width: parent.width
                    visible: view.card.serverName !== ""
                    textFormat: Text.PlainText
                    text: view.card.serverName
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    visible: icon.visible
                    textFormat: Text.PlainText
                    text: I18n.t("common.membersCount", { "count": view.card.memberCount })
                    color: Theme.textBody
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "inviteStatus:" + view.card.code
                    width: parent.width
                    textFormat: Text.PlainText
                    text: view.card.statusText
                    color: view.card.state === InviteCard.Expired || view.card.state === InviteCard.UsedUp
                           || view.card.state === InviteCard.Unavailable ? Theme.warning : Theme.textSecondary
                    font.pixelSize: Theme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
            Button {
                id: join
                objectName: "inviteButton:" + view.card.code
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: view.card.canActivate
                text: view.card.buttonText
                Accessible.name: text
                onClicked: view.card.activate()
            }
        }
    }
}
