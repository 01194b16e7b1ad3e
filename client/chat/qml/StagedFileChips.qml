pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The composer's files for the next message: a chip each, with the image
// itself or a file mark, the name, the size and how its upload goes (a bar
// while the transfer is measured), and a remove button while no send runs.
Flow {
    id: chips
    required property StagedFiles files

    readonly property int chipWidth: Theme.controlHeight * 6

    spacing: Theme.spacing * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: I18n.t("chat.attachments")

    Repeater {
        model: chips.files

        Rectangle {
            id: chip
            required property string attachmentId
            required property string fileName
            required property string sizeText
            required property string statusText
            required property string error
            required property bool isImage
            required property url previewUrl
            required property int progress
            readonly property bool failed: error !== ""

            objectName: "stagedChip:" + fileName
            width: chips.chipWidth
            height: Theme.controlHeight + Theme.spacing * 4
            radius: Theme.radius
            color: Theme.surfaceRaised
            border.width: Theme.borderWidth
            border.color: failed ? Theme.danger : Theme.border
            Accessible.role: Accessible.StaticText
            Accessible.name: fileName + ", " + sizeText + statusText

            HoverHandler {
                id: hover
            }
            ToolTip.visible: hover.hovered
            ToolTip.delay: 600
            ToolTip.text: chip.fileName

            Rectangle {
                id: preview
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Theme.spacing * 2
                width: Theme.controlHeight
                height: Theme.controlHeight
                radius: Theme.radiusSmall
                color: Theme.surfaceSunken
                clip: true

                Icon {
                    anchors.centerIn: parent
                    visible: picture.status !== Image.Ready
                    width: Theme.fontBody
                    height: width
                    name: chip.isImage ? "image" : "file"
                    color: Theme.textSecondary
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: chip.previewUrl
                    sourceSize.width: Theme.controlHeight
                    sourceSize.height: Theme.controlHeight
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                }
            }
            Column {
                anchors.left: preview.right
                anchors.right: removeButton.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Theme.spacing * 2
                anchors.rightMargin: Theme.spacing
                spacing: Theme.spacing / 2

                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: chip.fileName
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideMiddle
                }
                Text {
                    objectName: "stagedStatus:" + chip.fileName
                    width: parent.width
                    textFormat: Text.PlainText
                    text: chip.sizeText + chip.statusText
                    color: chip.failed ? Theme.danger : Theme.textSecondary
                    font.pixelSize: Theme.fontCaption
                    elide: Text.ElideRight
                }
                ProgressBar {
                    width: parent.width
                    height: Theme.spacing
                    visible: chip.progress >= 0
                    from: 0
                    to: 100
                    value: Math.max(0, chip.progress)
                    Accessible.name: chip.fileName
                }
            }
            Button {
                id: removeButton
                objectName: "stagedRemove:" + chip.fileName
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.rightMargin: Theme.spacing
                enabled: !chips.files.locked
                flat: true
                palette.windowText: Theme.textBody
                implicitWidth: Theme.controlHeight - Theme.spacing * 2
                implicitHeight: Theme.controlHeight - Theme.spacing * 2
                text: "×"
                Accessible.name: I18n.t("chat.removeAttachment") + " " + chip.fileName
                onClicked: chips.files.remove(chip.attachmentId)
            }
        }
    }
}
