import QtQuick
import Parlevo.Ui

// The client's root page, shown in the host's main window.
Rectangle {
    id: root
    color: Theme.surface

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacing * 4

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "asset:/assets/logo-128.png"
            width: Theme.logoSize
            height: Theme.logoSize
            Accessible.name: "Parlevo"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Parlevo"
            color: Theme.textPrimary
            font.pixelSize: Theme.fontDisplay
        }
    }
}
