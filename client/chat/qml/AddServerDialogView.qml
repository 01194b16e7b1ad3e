import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// Creating a server or joining one, over the whole window while the
// workspace's add-server dialog is open: two tabs, each with its field, its
// inline error and its submit button. Nothing closes it while a request runs.
Popup {
    id: popup
    required property AddServerDialog dialog
    readonly property bool creating: popup.dialog.tab === AddServerDialog.Create

    objectName: "addServerDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.dialogWidth, parent ? parent.width - Theme.spacing * 8 : Theme.dialogWidth)
    padding: Theme.spacing * 6
    modal: true
    focus: true
    closePolicy: popup.dialog.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: popup.dialog.open
    onOpened: field.forceActiveFocus()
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
        Accessible.name: popup.creating ? I18n.t("createServer.modal.createTitle")
                                        : I18n.t("createServer.modal.joinTitle")
    }

    Column {
        width: parent.width
        spacing: Theme.spacing * 3

        TabBar {
            id: tabs
            width: parent.width
            currentIndex: popup.creating ? 0 : 1
            onCurrentIndexChanged: {
                popup.dialog.tab = currentIndex === 0 ? AddServerDialog.Create : AddServerDialog.Join;
                field.forceActiveFocus();
            }
            TabButton {
                objectName: "addServerTab:create"
                text: I18n.t("createServer.modal.tabCreate")
                Accessible.name: text
            }
            TabButton {
                objectName: "addServerTab:join"
                text: I18n.t("createServer.modal.tabJoin")
                Accessible.name: text
            }
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: popup.creating ? I18n.t("createServer.modal.createKicker") : I18n.t("createServer.modal.joinKicker")
            color: Theme.accentLight
            font.pixelSize: Theme.fontCaption
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: popup.creating ? I18n.t("createServer.modal.createTitle") : I18n.t("createServer.modal.joinTitle")
            color: Theme.textPrimary
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: popup.creating ? I18n.t("createServer.modal.createBody") : I18n.t("createServer.modal.joinBody")
            color: Theme.textBody
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
        Text {
            id: fieldLabel
            textFormat: Text.PlainText
            text: popup.creating ? I18n.t("createServer.modal.nameLabel") : I18n.t("createServer.modal.joinCodeLabel")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            font.weight: Font.DemiBold
        }
        TextField {
            id: field
            objectName: "addServerField"
            width: parent.width
            enabled: !popup.dialog.busy
            color: Theme.textPrimary
            font.pixelSize: Theme.fontBody
            placeholderText: popup.creating ? I18n.t("createServer.modal.namePlaceholder")
                                            : I18n.t("createServer.modal.joinCodePlaceholder")
            maximumLength: popup.creating ? popup.dialog.nameLimit : 32767
            // The controller keeps each tab's text; the field shows the open one's.
            text: popup.creating ? popup.dialog.name : popup.dialog.code
            Accessible.name: fieldLabel.text
            onTextEdited: {
                if (popup.creating)
                    popup.dialog.name = text;
                else
                    popup.dialog.code = text;
            }
            onAccepted: popup.dialog.submit()
            background: Rectangle {
                radius: Theme.radius
                color: Theme.surface
                border.width: field.activeFocus ? Theme.focusRingWidth : Theme.borderWidth
                border.color: field.activeFocus ? Theme.focusRing : Theme.border
            }
        }
        Text {
            objectName: "addServerError"
            width: parent.width
            visible: popup.dialog.error !== ""
            textFormat: Text.PlainText
            text: popup.dialog.error
            color: Theme.danger
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.spacing * 2

            Button {
                objectName: "addServerCancel"
                enabled: !popup.dialog.busy
                text: I18n.t("common.cancel")
                Accessible.name: text
                onClicked: popup.dialog.close()
            }
            Button {
                objectName: "addServerSubmit"
                enabled: popup.creating ? popup.dialog.canCreate : popup.dialog.canJoin
                text: popup.creating
                      ? (popup.dialog.busy ? I18n.t("common.creating") : I18n.t("createServer.modal.createSubmit"))
                      : (popup.dialog.busy ? I18n.t("createServer.modal.validating") : I18n.t("createServer.modal.joinSubmit"))
                Accessible.name: text
                onClicked: popup.dialog.submit()
            }
        }
    }
}
