import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Ui

// Floats over the stage while the live connection is down.
Rectangle {
    id: banner
    required property var model
    visible: model.visible
    width: Math.min(Theme.bannerWidth, parent ? parent.width - Theme.spacing * 8 : Theme.bannerWidth)
    height: content.implicitHeight + Theme.spacing * 6
    radius: Theme.radiusLarge
    color: Theme.surfaceRaised
    border.width: Theme.borderWidth
    border.color: Theme.warning

    Accessible.role: Accessible.AlertMessage
    Accessible.name: I18n.t(model.titleKey)

    Row {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.spacing * 3
        spacing: Theme.spacing * 3

        Column {
            width: content.width - reconnect.width - content.spacing
            spacing: Theme.spacing
            Row {
                spacing: Theme.spacing * 2
                Text {
                    textFormat: Text.PlainText
                    text: I18n.t(banner.model.titleKey)
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    text: banner.model.sideNote
                    color: Theme.warning
                    font.pixelSize: Theme.fontCaption
                    font.capitalization: Font.AllUppercase
                    anchors.baseline: parent.children[0].baseline
                }
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t(banner.model.bodyKey)
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
            }
        }

        Button {
            id: reconnect
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t(banner.model.buttonKey)
            enabled: banner.model.buttonEnabled
            Accessible.name: text
            Accessible.onPressAction: if (reconnect.enabled) reconnect.clicked()
            onClicked: banner.model.reconnect()
            contentItem: Text {
                textFormat: Text.PlainText
                text: reconnect.text
                color: reconnect.enabled ? Theme.textOnAccent : Theme.textBody
                font.pixelSize: Theme.fontSmall
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: Theme.controlHeight
                implicitWidth: Theme.controlHeight * 3
                radius: Theme.radius
                color: reconnect.enabled ? Theme.accent : Theme.surfaceHover
                border.width: reconnect.activeFocus ? Theme.focusRingWidth : 0
                border.color: Theme.focusRing
            }
        }
    }
}
