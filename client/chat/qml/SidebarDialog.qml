import QtQuick
import Parlevo.Ui

// The frame of the sidebar's dialogs: a dimmed backdrop that takes every
// click, and a panel with a kicker, a title, a body line and the dialog's
// own content. Escape or a click beside the panel dismisses it.
FocusScope {
    id: dialog
    default property alias content: fields.data
    property string kicker
    property string title
    property string body
    signal dismissed

    anchors.fill: parent
    visible: false
    focus: visible
    Keys.onEscapePressed: dialog.dismissed()

    Rectangle {
        anchors.fill: parent
        color: Theme.surfaceSunken
        opacity: 0.8
        Accessible.ignored: true

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onClicked: dialog.dismissed()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(Theme.dialogWidth, dialog.width - Theme.spacing * 8)
        height: layout.implicitHeight + Theme.spacing * 12
        radius: Theme.radiusLarge
        color: Theme.surfaceRaised
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        // Clicks on the panel stay on the panel.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: layout
            anchors.fill: parent
            anchors.margins: Theme.spacing * 6
            spacing: Theme.spacing * 3

            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: dialog.kicker
                color: Theme.accentLight
                font.pixelSize: Theme.fontCaption
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: dialog.title
                color: Theme.textPrimary
                font.pixelSize: Theme.fontTitle
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                visible: dialog.body !== ""
                textFormat: Text.PlainText
                text: dialog.body
                color: Theme.textBody
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
            }
            Column {
                id: fields
                width: parent.width
                spacing: Theme.spacing * 3
            }
        }
    }
}
