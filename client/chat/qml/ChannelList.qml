import QtQuick
import Parlevo.Ui

// The open server's channels; choosing one shows it in the centre.
Rectangle {
    id: list
    required property var workspace
    color: Theme.surfaceRaised

    Text {
        id: heading
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.spacing * 4
        textFormat: Text.PlainText
        text: list.workspace.activeServerName
        color: Theme.textPrimary
        font.pixelSize: Theme.fontTitle
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }

    ListView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing * 2
        clip: true
        spacing: Theme.spacing
        model: list.workspace.channels

        // The delegate reaches the view's ids; Qt 6.4's linter cannot follow a
        // delegate's scope outwards (marked lines).
        delegate: Rectangle {
            id: row
            required property var modelData
            width: ListView.view.width
            height: Theme.controlHeight
            radius: Theme.radius
            color: modelData.active ? Theme.accentSoft : area.containsMouse ? Theme.surfaceHover : "transparent"
            border.width: activeFocus ? Theme.focusRingWidth : 0
            border.color: Theme.focusRing
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: modelData.name
            Accessible.onPressAction: list.workspace.openChannel(row.modelData.id)  // qmllint disable unqualified
            Keys.onReturnPressed: list.workspace.openChannel(modelData.id)  // qmllint disable unqualified

            Icon {
                id: kind
                anchors.left: parent.left
                anchors.leftMargin: Theme.spacing * 3
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.fontBody
                height: width
                visible: row.modelData.type === "voice"
                name: "speaker"
                color: channelName.color
            }
            Text {
                id: channelName
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Theme.spacing * 3 + (kind.visible ? kind.width + Theme.spacing * 2 : 0)
                anchors.rightMargin: Theme.spacing * 3
                textFormat: Text.PlainText
                text: row.modelData.label
                color: row.modelData.active ? Theme.textPrimary : Theme.textBody
                font.pixelSize: Theme.fontBody
                elide: Text.ElideRight
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                onClicked: list.workspace.openChannel(row.modelData.id)  // qmllint disable unqualified
            }
        }
    }
}
