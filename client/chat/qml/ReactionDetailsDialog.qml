pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// Who reacted with one emoji, over the whole window while the details are
// open: the people, a remove button on the rows that offer one, taking
// back one's own reaction and, with the right, clearing every reaction of
// the message.
Popup {
    id: dialog
    required property ReactionDetails details

    objectName: "reactionDetailsDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.dialogWidth, parent ? parent.width - Theme.spacing * 8 : Theme.dialogWidth)
    padding: Theme.spacing * 6
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: dialog.details.open
    onOpened: closeButton.forceActiveFocus()
    onClosed: dialog.details.close()

    T.Overlay.modal: Rectangle {
        color: Theme.backdrop
    }

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.details.title
    }

    Column {
        width: parent.width
        spacing: Theme.spacing * 3

        Row {
            width: parent.width
            spacing: Theme.spacing * 3

            Item {
                width: Theme.controlHeight
                height: Theme.controlHeight

                Text {
                    anchors.centerIn: parent
                    visible: dialog.details.emojiImageUrl === ""
                    textFormat: Text.PlainText
                    text: dialog.details.emoji
                    font.pixelSize: Theme.fontHeadline
                }
                Image {
                    anchors.fill: parent
                    visible: dialog.details.emojiImageUrl !== ""
                    source: dialog.details.emojiImageUrl
                    sourceSize.width: Theme.controlHeight
                    sourceSize.height: Theme.controlHeight
                    asynchronous: true
                    fillMode: Image.PreserveAspectFit
                }
            }
            Column {
                width: parent.width - Theme.controlHeight - parent.spacing

                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.details.title
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontTitle
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.details.subtitle
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight
                }
            }
        }

        Text {
            width: parent.width
            visible: text !== ""
            textFormat: Text.PlainText
            text: dialog.details.loading ? I18n.t("chat.reaction.usersLoading")
                                         : dialog.details.error !== "" ? dialog.details.error
                                         : dialog.details.count === 0 ? I18n.t("chat.reaction.usersEmpty") : ""
            color: dialog.details.error !== "" ? Theme.danger : Theme.textBody
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }

        ListView {
            id: people
            width: parent.width
            height: Math.min(contentHeight, Theme.controlHeight * 8)
            visible: count > 0
            clip: true
            model: dialog.details
            Accessible.role: Accessible.List
            Accessible.name: I18n.t("chat.reaction.usersTitle")

            delegate: Item {
                id: person
                required property string userId
                required property string displayName
                required property string username
                required property string avatarUrl
                required property bool removable
                width: people.width
                height: Theme.controlHeight + Theme.spacing * 2
                Accessible.role: Accessible.ListItem
                Accessible.name: displayName + " @" + username

                Rectangle {
                    id: avatar
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.controlHeight
                    height: width
                    radius: width / 2
                    color: Theme.accentSoft

                    Text {
                        anchors.centerIn: parent
                        visible: picture.status !== Image.Ready
                        textFormat: Text.PlainText
                        text: person.displayName.charAt(0)
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                    }
                    Image {
                        id: picture
                        anchors.fill: parent
                        visible: status === Image.Ready
                        source: person.avatarUrl
                        sourceSize.width: Theme.controlHeight
                        sourceSize.height: Theme.controlHeight
                        asynchronous: true
                        fillMode: Image.PreserveAspectCrop
                    }
                }
                Column {
                    anchors.left: avatar.right
                    anchors.right: removeButton.visible ? removeButton.left : parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: Theme.spacing * 3
                    anchors.rightMargin: Theme.spacing * 2

                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: person.displayName
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: "@" + person.username
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                        elide: Text.ElideRight
                    }
                }
                Button {
                    id: removeButton
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: person.removable
                    enabled: !dialog.details.busy
                    text: I18n.t("chat.reaction.remove")
                    Accessible.name: text + " " + person.displayName
                    onClicked: dialog.details.removeUser(person.userId)
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: Theme.spacing * 2

            Button {
                objectName: "reactionClearAll"
                visible: dialog.details.canClearAll
                enabled: !dialog.details.busy
                text: I18n.t("chat.reaction.clearAll")
                Accessible.name: text
                onClicked: dialog.details.clearAll()
            }
            Button {
                objectName: "reactionRemoveOwn"
                visible: dialog.details.canRemoveOwn
                enabled: !dialog.details.busy
                text: I18n.t("chat.reaction.removeOwn")
                Accessible.name: text
                onClicked: dialog.details.removeOwn()
            }
            Button {
                id: closeButton
                text: I18n.t("common.close")
                Accessible.name: text
                onClicked: dialog.details.close()
            }
        }
    }
}
