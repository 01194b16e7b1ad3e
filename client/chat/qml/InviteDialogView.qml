import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// "Create invite", over the whole window while the workspace's invite dialog
// is open: the fresh invite's code and link with their copy buttons, its
// lifetime and uses, and the permanent switch for those who may manage
// invites. Nothing closes it while an invite is being prepared.
Popup {
    id: popup
    required property InviteDialog dialog

    objectName: "inviteDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.dialogWidth, parent ? parent.width - Theme.spacing * 8 : Theme.dialogWidth)
    padding: Theme.spacing * 6
    modal: true
    focus: true
    closePolicy: popup.dialog.preparing ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: popup.dialog.open
    onClosed: popup.dialog.close()

    T.Overlay.modal: Rectangle {
        color: Theme.backdrop
    }

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.t("inviteModal.kicker")
    }

    component Label: Text {
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.pixelSize: Theme.fontSmall
        font.weight: Font.DemiBold
    }
    component Value: Rectangle {
        id: value
        property string text
        property string placeholder
        property string copyName
        property string copyLabel
        property bool copied: false
        signal copy
        width: parent.width
        height: Theme.controlHeight
        radius: Theme.radius
        color: Theme.surface
        border.width: Theme.borderWidth
        border.color: Theme.border
        Text {
            anchors.left: parent.left
            anchors.right: copyButton.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.spacing * 3
            anchors.rightMargin: Theme.spacing * 2
            textFormat: Text.PlainText
            text: value.text !== "" ? value.text : value.placeholder
            color: value.text !== "" ? Theme.textPrimary : Theme.textSecondary
            font.pixelSize: Theme.fontBody
            elide: Text.ElideMiddle
        }
        Button {
            id: copyButton
            objectName: value.copyName
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.rightMargin: Theme.spacing
            enabled: value.text !== ""
            text: value.copied ? I18n.t("serverSettings.invites.copied") : value.copyLabel
            Accessible.name: text
            onClicked: value.copy()
        }
    }

    Column {
        width: parent.width
        spacing: Theme.spacing * 3

        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: I18n.t("inviteModal.kicker")
            color: Theme.accentLight
            font.pixelSize: Theme.fontCaption
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: popup.dialog.body
            color: Theme.textBody
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
        Item {
            width: parent.width
            height: Math.max(toggleTexts.implicitHeight, permanent.implicitHeight)
            visible: popup.dialog.offersPermanent
            Column {
                id: toggleTexts
                anchors.left: parent.left
                anchors.right: permanent.left
                anchors.rightMargin: Theme.spacing * 2
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: I18n.t("inviteModal.toggleTitle")
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: I18n.t("inviteModal.toggleBody")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                }
            }
            Switch {
                id: permanent
                objectName: "invitePermanent"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: !popup.dialog.preparing
                checked: popup.dialog.permanent
                Accessible.name: I18n.t("inviteModal.toggleTitle")
                onToggled: popup.dialog.permanent = checked
            }
        }
        Column {
            width: parent.width
            spacing: Theme.spacing * 2
            visible: popup.dialog.canCreate

            Label {
                text: I18n.t("inviteModal.codeLabel")
            }
            Value {
                objectName: "inviteCode"
                text: popup.dialog.code
                placeholder: I18n.t("inviteModal.preparingCode")
                copyName: "inviteCopyCode"
                copyLabel: I18n.t("serverSettings.invites.copyCode")
                copied: popup.dialog.codeCopied
                onCopy: popup.dialog.copyCode()
            }
            Label {
                text: I18n.t("inviteModal.linkLabel")
            }
            Value {
                objectName: "inviteLink"
                text: popup.dialog.link
                placeholder: I18n.t("inviteModal.preparingLink")
                copyName: "inviteCopyLink"
                copyLabel: I18n.t("serverSettings.invites.copyLink")
                copied: popup.dialog.linkCopied
                onCopy: popup.dialog.copyLink()
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: popup.dialog.preparing ? I18n.t("inviteModal.preparingBody") : popup.dialog.expiryText
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
            }
            Row {
                spacing: Theme.spacing * 2
                visible: popup.dialog.code !== ""
                Repeater {
                    model: [popup.dialog.lifetimeChip, popup.dialog.usesText]
                    delegate: Rectangle {
                        required property string modelData
                        width: chipText.implicitWidth + Theme.spacing * 4
                        height: chipText.implicitHeight + Theme.spacing * 2
                        radius: height / 2
                        color: Theme.accentSoft
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: parent.modelData
                            color: Theme.accentLight
                            font.pixelSize: Theme.fontCaption
                        }
                    }
                }
            }
        }
        Text {
            objectName: "inviteError"
            width: parent.width
            visible: popup.dialog.error !== ""
            textFormat: Text.PlainText
            text: popup.dialog.error
            color: Theme.danger
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "inviteClose"
            anchors.right: parent.right
            enabled: !popup.dialog.preparing
            text: I18n.t("inviteModal.closeWindow")
            Accessible.name: text
            onClicked: popup.dialog.close()
        }
    }
}
