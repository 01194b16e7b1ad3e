import QtQuick
import Parlevo.Ui

// Outcome messages in arrival order; a click dismisses one.
Column {
    id: stack
    required property var model
    spacing: Theme.spacing * 2
    width: Theme.toastWidth

    Repeater {
        model: stack.model

        // The delegate reaches the view's ids; Qt 6.4's linter cannot follow a
        // delegate's scope outwards (marked lines).
        delegate: Rectangle {
            id: card
            required property string toastId
            required property string message
            required property string type
            required property string mark

            width: stack.width  // qmllint disable unqualified
            height: row.implicitHeight + Theme.spacing * 6
            radius: Theme.radius
            color: Theme.surfaceRaised
            border.width: Theme.borderWidth
            border.color: type === "error" ? Theme.danger : type === "success" ? Theme.success : Theme.border

            Accessible.role: Accessible.AlertMessage
            Accessible.name: message

            Row {
                id: row
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: Theme.spacing * 3
                spacing: Theme.spacing * 3

                Rectangle {
                    width: Theme.controlHeight * 2 / 3
                    height: width
                    radius: width / 2
                    color: card.type === "error" ? Theme.danger : card.type === "success" ? Theme.success : Theme.accent
                    Text {
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: card.mark
                        color: Theme.textOnAccent
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.Bold
                    }
                }
                Text {
                    width: row.width - Theme.controlHeight * 2 / 3 - row.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: card.message
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    wrapMode: Text.Wrap
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: stack.model.remove(card.toastId)  // qmllint disable unqualified
            }
        }
    }
}
