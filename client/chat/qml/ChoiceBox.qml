import QtQuick
import QtQuick.Controls.Basic
import Parlevo.Ui

// A drop-down in the theme's colours. Its entries are objects with a
// `label` and a `secondary` line (a role's colour, a member's "@username",
// or empty), and every text in it is shown as plain text: entries may be
// names people chose. `displayText` is what the closed box reads.
ComboBox {
    id: box
    implicitWidth: Theme.dialogWidth / 2
    implicitHeight: Theme.controlHeight

    // qmllint disable unqualified
    delegate: ItemDelegate {
        id: entry
        required property var modelData
        required property int index
        width: box.width
        highlighted: box.highlightedIndex === index
        Accessible.name: modelData.label
        contentItem: Column {
            spacing: 0
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: entry.modelData.label
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: box.currentIndex === entry.index ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: text !== ""
                textFormat: Text.PlainText
                text: entry.modelData.secondary
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            color: entry.highlighted ? Theme.surfaceHover : "transparent"
            radius: Theme.radiusSmall
        }
    }
    // qmllint enable unqualified

    contentItem: Text {
        leftPadding: Theme.spacing * 3
        rightPadding: box.indicator.width + Theme.spacing * 4
        textFormat: Text.PlainText
        text: box.displayText
        color: box.enabled ? Theme.textPrimary : Theme.textSecondary
        font.pixelSize: Theme.fontBody
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Text {
        x: box.width - width - Theme.spacing * 3
        y: (box.height - height) / 2
        textFormat: Text.PlainText
        text: "⌄"
        color: Theme.textSecondary
        font.pixelSize: Theme.fontBody
        Accessible.ignored: true
    }

    background: Rectangle {
        radius: Theme.radius
        color: box.down ? Theme.surfaceHover : Theme.surface
        border.width: box.visualFocus ? Theme.focusRingWidth : Theme.borderWidth
        border.color: box.visualFocus ? Theme.focusRing : Theme.border
    }

    popup: Popup {
        y: box.height + Theme.spacing
        width: box.width
        height: Math.min(implicitHeight, Theme.dialogWidth / 2)
        padding: Theme.spacing

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            highlightMoveDuration: 0
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: Theme.radius
            color: Theme.surfaceRaised
            border.width: Theme.borderWidth
            border.color: Theme.border
        }
    }
}
