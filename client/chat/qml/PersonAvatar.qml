import QtQuick
import Parlevo.Ui

// A person's or a conversation's picture, else its initial (or mark), with
// an optional presence dot at the lower right.
Rectangle {
    id: avatar
    property string imageUrl: ""
    property string initial: ""
    // Empty leaves the dot out.
    property string presenceColour: ""
    property int size: Theme.controlHeight

    width: size
    height: size
    radius: size / 2
    color: Theme.accentSoft
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        visible: picture.status !== Image.Ready
        textFormat: Text.PlainText
        text: avatar.initial
        color: Theme.textPrimary
        font.pixelSize: avatar.size > Theme.controlHeight ? Theme.fontTitle : Theme.fontSmall
        font.weight: Font.DemiBold
    }
    Image {
        id: picture
        anchors.fill: parent
        visible: status === Image.Ready
        source: avatar.imageUrl
        sourceSize.width: avatar.size
        sourceSize.height: avatar.size
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
    }
    Rectangle {
        visible: avatar.presenceColour !== ""
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: Math.max(Theme.spacing * 2, avatar.size / 3)
        height: width
        radius: width / 2
        color: avatar.presenceColour === "" ? "transparent" : avatar.presenceColour
        border.width: Theme.focusRingWidth
        border.color: Theme.surfaceRaised
    }
}
