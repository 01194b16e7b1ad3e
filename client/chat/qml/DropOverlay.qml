import QtQuick
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// Files dragged over the chat panel: the whole panel takes the drop, and
// says so while files are over it. Only drags that carry files count.
Item {
    id: overlay
    required property StagedFiles files

    DropArea {
        anchors.fill: parent
        onEntered: drag => {
            drag.accepted = drag.hasUrls;
            overlay.files.dragEnter(drag.hasUrls);
        }
        onExited: overlay.files.dragLeave()
        onDropped: drop => {
            overlay.files.drop(drop.urls);
            drop.accept();
        }
    }

    Rectangle {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: overlay.files.dropActive
        color: Theme.backdrop
        Accessible.role: Accessible.StaticText
        Accessible.name: I18n.t("chat.drop.title")

        Rectangle {
            anchors.fill: parent
            anchors.margins: Theme.spacing * 4
            radius: Theme.radiusLarge
            color: "transparent"
            border.width: Theme.focusRingWidth
            border.color: Theme.accent

            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - Theme.spacing * 8, Theme.dialogWidth)
                spacing: Theme.spacing * 2

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: I18n.t("chat.drop.title")
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontTitle
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: I18n.t("chat.drop.body")
                    color: Theme.textBody
                    font.pixelSize: Theme.fontBody
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
