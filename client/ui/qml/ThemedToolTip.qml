import QtQuick
import QtQuick.Controls.Basic
import Parlevo.Ui

// A short delayed tooltip in the theme's colours.
ToolTip {
    id: tip
    delay: 600
    contentItem: Text {
        textFormat: Text.PlainText
        text: tip.text
        color: Theme.textPrimary
        font.pixelSize: Theme.fontSmall
    }
    background: Rectangle {
        color: Theme.surfaceRaised
        border.color: Theme.border
        radius: Theme.radiusSmall
    }
}
