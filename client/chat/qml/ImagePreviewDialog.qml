import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// One image attachment over the whole window: its name, size, save and
// close above it. The image waits for its access address (the stored
// address when that cannot be had). Escape or a press on the backdrop
// closes it; the page behind takes no input meanwhile.
Popup {
    id: dialog
    required property MessageFiles files
    property string messageId: ""
    // The shown entry of a message's `attachments` role.
    property var attachment: ({})
    property AttachmentAddress address: null
    readonly property string attachmentId: attachment.id ?? ""
    readonly property string fileName: attachment.fileName ?? ""
    // As a script array: the linter reads QStringList without its methods.
    readonly property var savingIds: files.savingIds
    readonly property bool saving: savingIds.indexOf(attachmentId) >= 0

    function show(messageId: string, attachment: var) {
        dialog.messageId = messageId;
        dialog.attachment = attachment;
        dialog.address = dialog.files.address(messageId, attachment.id, attachment.url);
        dialog.open();
    }

    objectName: "imagePreview"
    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: Theme.spacing * 6
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: closeButton.forceActiveFocus()
    onClosed: dialog.address = null

    T.Overlay.modal: Rectangle {
        color: Theme.backdrop
    }

    background: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.t("chat.imagePreviewDialogAria", { "fileName": dialog.fileName })

        // A press beside the image closes the preview, as one outside it.
        MouseArea {
            anchors.fill: parent
            onClicked: dialog.close()
        }
    }

    Item {
        anchors.fill: parent

        Rectangle {
            id: toolbar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Theme.controlHeight + Theme.spacing * 4
            radius: Theme.radius
            color: Theme.surfaceRaised

            // A press on the bar keeps the preview open.
            MouseArea {
                anchors.fill: parent
            }

            Column {
                anchors.left: parent.left
                anchors.right: actions.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Theme.spacing * 4
                anchors.rightMargin: Theme.spacing * 4

                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.fileName
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    elide: Text.ElideMiddle
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.files.sizeText(dialog.attachment.sizeBytes ?? 0)
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontCaption
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.rightMargin: Theme.spacing * 2
                spacing: Theme.spacing * 2

                Button {
                    objectName: "previewSave"
                    enabled: !dialog.saving && dialog.attachmentId !== ""
                    text: dialog.saving ? I18n.t("chat.savingFile") : I18n.t(dialog.files.saveLabelKey)
                    Accessible.name: text
                    onClicked: dialog.files.save(dialog.messageId, dialog.attachmentId, dialog.fileName)
                }
                Button {
                    id: closeButton
                    objectName: "previewClose"
                    implicitWidth: Theme.controlHeight
                    implicitHeight: Theme.controlHeight
                    text: "×"
                    Accessible.name: I18n.t("chat.imagePreviewClose")
                    onClicked: dialog.close()
                }
            }
        }

        Item {
            id: stage
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: toolbar.bottom
            anchors.bottom: parent.bottom
            anchors.topMargin: Theme.spacing * 4

            Text {
                anchors.centerIn: parent
                visible: dialog.address !== null && dialog.address.resolving
                textFormat: Text.PlainText
                text: I18n.t("chat.imageLoading")
                color: Theme.textBody
                font.pixelSize: Theme.fontBody
            }
            Image {
                id: image
                anchors.centerIn: parent
                width: Math.min(parent.width, implicitWidth)
                height: Math.min(parent.height, implicitHeight)
                source: dialog.address !== null && !dialog.address.resolving ? dialog.address.url : ""
                asynchronous: true
                fillMode: Image.PreserveAspectFit

                // A press on the image itself keeps the preview open.
                MouseArea {
                    anchors.fill: parent
                }
            }
        }
    }
}
