import QtQuick
import QtQuick.Controls.Basic
import Parlevo.Ui

// A web address's preview: its picture (or a placeholder) beside the site,
// the title, the description and the address. The texts are the card's as
// the controller made them; activating the card asks the owner to open the
// address (through the external-link confirmation), and in the composer the
// close button hides the preview of the draft.
AbstractButton {
    id: card
    property string url
    property string siteLine
    property string title
    property string description
    property string imageUrl
    // The close button's label; empty leaves the button out.
    property string dismissLabel: ""
    signal dismissed

    readonly property int pictureSize: Theme.controlHeight * 2

    implicitWidth: Theme.dialogWidth
    implicitHeight: Math.max(texts.implicitHeight, card.pictureSize) + Theme.spacing * 4
    padding: Theme.spacing * 2
    hoverEnabled: true
    Accessible.name: card.title !== "" ? card.title : card.url
    Accessible.description: card.url
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()

    background: Rectangle {
        radius: Theme.radius
        color: card.hovered ? Theme.surfaceHover : Theme.surfaceRaised
        border.width: card.visualFocus ? Theme.focusRingWidth : Theme.borderWidth
        border.color: card.visualFocus ? Theme.focusRing : Theme.border
    }

    // The layout sits on the button itself: the card's parts have ids, which
    // a deferred content item could not hold.
    contentItem: Item {}

    Item {
        anchors.fill: parent
        anchors.margins: card.padding

        Rectangle {
            id: picture
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: card.pictureSize
            height: card.pictureSize
            radius: Theme.radiusSmall
            color: Theme.surfaceSunken
            clip: true

            Icon {
                anchors.centerIn: parent
                visible: image.status !== Image.Ready
                width: Theme.fontTitle
                height: width
                name: "link"
                color: Theme.textSecondary
            }
            Image {
                id: image
                anchors.fill: parent
                visible: status === Image.Ready
                source: card.imageUrl
                sourceSize.width: card.pictureSize
                sourceSize.height: card.pictureSize
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
            }
        }

        Column {
            id: texts
            anchors.left: picture.right
            anchors.right: closeButton.visible ? closeButton.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.spacing * 3
            anchors.rightMargin: Theme.spacing * 2
            spacing: Theme.spacing / 2

            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: card.siteLine
                color: Theme.accentLight
                font.pixelSize: Theme.fontCaption
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: card.title
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: card.description !== ""
                textFormat: Text.PlainText
                text: card.description
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: card.url
                color: Theme.textSecondary
                font.pixelSize: Theme.fontCaption
                elide: Text.ElideMiddle
            }
        }

        Button {
            id: closeButton
            objectName: "linkPreviewDismiss"
            anchors.right: parent.right
            anchors.top: parent.top
            visible: card.dismissLabel !== ""
            implicitWidth: Theme.controlHeight - Theme.spacing * 2
            implicitHeight: Theme.controlHeight - Theme.spacing * 2
            text: "×"
            Accessible.name: card.dismissLabel
            onClicked: card.dismissed()
        }
    }
}
