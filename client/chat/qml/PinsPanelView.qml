pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The shown channel's pinned messages, over the list while the header's
// toggle is on. Choosing one jumps to it and closes the panel.
Rectangle {
    id: panel
    required property PinsPanel pins
    // The most the panel may grow to; the list scrolls beyond it.
    property real maximumHeight: Theme.dialogWidth

    objectName: "pinsPanel"
    height: Math.min(layout.implicitHeight + Theme.spacing * 8, maximumHeight)
    radius: Theme.radiusLarge
    color: Theme.surfaceRaised
    border.width: Theme.borderWidth
    border.color: Theme.border
    Accessible.role: Accessible.Pane
    Accessible.name: I18n.t("chat.pins.panelTitle")
    Keys.onEscapePressed: panel.pins.close()

    // Presses on the panel stay on it.
    MouseArea {
        anchors.fill: parent
        onWheel: wheel => wheel.accepted = true
    }

    Column {
        id: layout
        anchors.fill: parent
        anchors.margins: Theme.spacing * 4
        spacing: Theme.spacing * 2

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, closeButton.implicitHeight)

            Column {
                id: heading
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.rightMargin: Theme.spacing * 2

                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: I18n.t("chat.pins.kicker")
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: I18n.t("chat.pins.panelTitle")
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: panel.pins.loading ? I18n.t("common.loading")
                                             : I18n.t("chat.pins.count", { "count": panel.pins.count })
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontCaption
                }
            }
            Button {
                id: closeButton
                anchors.right: parent.right
                anchors.top: parent.top
                implicitWidth: Theme.controlHeight
                implicitHeight: Theme.controlHeight
                text: "×"
                Accessible.name: I18n.t("chat.pins.closeAria")
                onClicked: panel.pins.close()
            }
        }

        Text {
            width: parent.width
            visible: panel.pins.loading || panel.pins.count === 0
            textFormat: Text.PlainText
            text: panel.pins.loading ? I18n.t("chat.pins.loading")
                                     : panel.pins.error !== "" ? I18n.t("chat.pins.errorTitle")
                                     : I18n.t("chat.pins.empty")
            color: panel.pins.error !== "" && !panel.pins.loading ? Theme.danger : Theme.textBody
            font.pixelSize: Theme.fontSmall
            font.weight: panel.pins.error !== "" ? Font.DemiBold : Font.Normal
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            visible: !panel.pins.loading && panel.pins.error !== ""
            textFormat: Text.PlainText
            text: panel.pins.error
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }

        ListView {
            id: entries
            width: parent.width
            height: Math.min(contentHeight, panel.maximumHeight - y - Theme.spacing * 8)
            visible: !panel.pins.loading && count > 0
            clip: true
            spacing: Theme.spacing
            model: panel.pins
            Accessible.role: Accessible.List
            Accessible.name: I18n.t("chat.pins.panelTitle")
            ScrollBar.vertical: ScrollBar {
                Accessible.name: I18n.t("chat.pins.panelTitle")
            }

            delegate: ItemDelegate {
                id: entry
                required property string messageId
                required property string authorName
                required property string timeText
                required property string excerpt
                objectName: "pin:" + messageId
                width: entries.width
                padding: Theme.spacing * 2
                Accessible.name: authorName + ", " + timeText + ": " + excerpt
                onClicked: panel.pins.choose(messageId)

                // The parts have ids, which a deferred content item could
                // not hold.
                contentItem: Item {}
                implicitHeight: lines.implicitHeight + topPadding + bottomPadding

                Column {
                    id: lines
                    anchors.fill: parent
                    anchors.margins: entry.padding
                    spacing: Theme.spacing / 2

                    Row {
                        width: parent.width
                        spacing: Theme.spacing * 2

                        Text {
                            id: author
                            width: Math.min(implicitWidth, parent.width - time.width - parent.spacing)
                            textFormat: Text.PlainText
                            text: entry.authorName
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontSmall
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Text {
                            id: time
                            anchors.baseline: author.baseline
                            textFormat: Text.PlainText
                            text: entry.timeText
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: entry.excerpt
                        color: Theme.textBody
                        font.pixelSize: Theme.fontSmall
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                }
                background: Rectangle {
                    radius: Theme.radius
                    color: entry.hovered || entry.visualFocus ? Theme.surfaceHover : "transparent"
                    border.width: entry.visualFocus ? Theme.focusRingWidth : 0
                    border.color: Theme.focusRing
                }
            }
        }
    }
}
