import QtQuick
import Parlevo.Ui

// A region that has nothing to show yet: an optional mark, kicker, title
// and body, centred.
Item {
    id: placeholder
    property string mark: ""
    // A symbol of the icon sheet in place of the text mark.
    property string markIcon: ""
    property string kicker: ""
    property string title: ""
    property string body: ""
    default property alias extra: column.data

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - Theme.spacing * 8, Theme.dialogWidth)
        spacing: Theme.spacing * 2

        Rectangle {
            visible: placeholder.mark !== "" || placeholder.markIcon !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: Theme.controlHeight * 1.5
            height: width
            radius: Theme.radiusLarge
            color: Theme.accentSoft
            Icon {
                anchors.centerIn: parent
                visible: placeholder.markIcon !== ""
                width: Theme.fontTitle
                height: width
                name: placeholder.markIcon
                color: Theme.accentLight
            }
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: placeholder.mark
                color: Theme.accentLight
                font.pixelSize: Theme.fontTitle
                font.weight: Font.Bold
            }
        }
        Text {
            visible: placeholder.kicker !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: placeholder.kicker
            color: Theme.accentLight
            font.pixelSize: Theme.fontCaption
            font.capitalization: Font.AllUppercase
            font.letterSpacing: 1
            elide: Text.ElideRight
        }
        Text {
            visible: placeholder.title !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: placeholder.title
            color: Theme.textPrimary
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            visible: placeholder.body !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: placeholder.body
            color: Theme.textBody
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
    }
}
