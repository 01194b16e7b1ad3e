import QtQuick
import Parlevo.Ui

// A kicker above a title, with an optional line under it.
Column {
    id: heading
    property string kicker: ""
    property string title: ""
    property string subtitle: ""
    // Titles of sections inside a panel are smaller.
    property bool small: false

    spacing: Theme.spacing
    Accessible.role: Accessible.Heading
    Accessible.name: heading.title

    Text {
        width: parent.width
        visible: heading.kicker !== ""
        textFormat: Text.PlainText
        text: heading.kicker
        color: Theme.accentLight
        font.pixelSize: Theme.fontCaption
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 1
        elide: Text.ElideRight
    }
    Text {
        width: parent.width
        visible: heading.title !== ""
        textFormat: Text.PlainText
        text: heading.title
        color: Theme.textPrimary
        font.pixelSize: heading.small ? Theme.fontBody : Theme.fontTitle
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
    Text {
        width: parent.width
        visible: heading.subtitle !== ""
        textFormat: Text.PlainText
        text: heading.subtitle
        color: Theme.textBody
        font.pixelSize: Theme.fontSmall
        wrapMode: Text.Wrap
    }
}
