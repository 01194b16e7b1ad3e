import QtQuick
import Parlevo.Ui

// One section of a settings tab: a title with an optional chip, a line
// about it, and what it holds below.
Rectangle {
    id: card
    property string title: ""
    property string body: ""
    property string chip: ""
    default property alias content: inner.data

    width: parent ? parent.width : 0
    height: column.implicitHeight + Theme.spacing * 8
    radius: Theme.radius
    color: Theme.surface
    border.width: Theme.borderWidth
    border.color: Theme.border

    Column {
        id: column
        x: Theme.spacing * 4
        y: Theme.spacing * 4
        width: card.width - Theme.spacing * 8
        spacing: Theme.spacing * 3

        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, chipBox.height)
            visible: card.title !== ""
            Accessible.role: Accessible.Heading
            Accessible.name: card.title
            Text {
                id: titleText
                anchors.left: parent.left
                anchors.right: chipBox.visible ? chipBox.left : parent.right
                anchors.rightMargin: Theme.spacing * 2
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: card.title
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Rectangle {
                id: chipBox
                objectName: "cardChip"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: card.chip !== ""
                width: chipText.implicitWidth + Theme.spacing * 4
                height: chipText.implicitHeight + Theme.spacing * 2
                radius: height / 2
                color: Theme.accentSoft
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: card.chip
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.DemiBold
                }
            }
        }
        Text {
            width: parent.width
            visible: card.body !== ""
            textFormat: Text.PlainText
            text: card.body
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
        Column {
            id: inner
            width: parent.width
            spacing: Theme.spacing * 2
        }
    }
}
