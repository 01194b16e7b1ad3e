import QtQuick
import Parlevo.Ui

// A region that has nothing to show yet: an optional mark, kicker, title
// and body, centred.
Item {
    id: placeholder
    property string mark: ""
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
            visible: placeholder.mark !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: Theme.controlHeight * 1.5
            height: width
            radius: Theme.radiusLarge
            color: Theme.accentSoft
            Text {
                anchors.centerIn: parent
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
            text: placeholder.body
            color: Theme.textBody
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
    }
}
