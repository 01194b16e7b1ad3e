import QtQuick
import QtQuick.Controls.Basic
import Parlevo.Ui

// An action set in running text: reads like a link, behaves like a button
// (a Tab stop that Space and Enter press).
AbstractButton {
    id: link

    property int fontSize: Theme.fontSmall

    // The text lines up with the text around it; only the focus ring
    // reaches past it.
    horizontalPadding: 0
    verticalPadding: Theme.spacing / 2
    leftInset: -Theme.spacing
    rightInset: -Theme.spacing
    Accessible.role: Accessible.Link
    Accessible.name: text
    // Qt's controls do nothing on a screen reader's press: it clicks here.
    Accessible.onPressAction: if (link.enabled) link.clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        textFormat: Text.PlainText
        text: link.text
        color: link.enabled ? Theme.accentLight : Theme.textSecondary
        font.pixelSize: link.fontSize
        font.weight: Font.DemiBold
        font.underline: link.enabled && (link.hovered || link.visualFocus)
        elide: Text.ElideRight
    }
    background: Rectangle {
        visible: link.visualFocus
        radius: Theme.radiusSmall
        color: Theme.accentSoft
        border.width: Theme.focusRingWidth
        border.color: Theme.focusRing
    }
}
