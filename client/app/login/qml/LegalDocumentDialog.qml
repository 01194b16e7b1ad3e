pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Parlevo.App
import Parlevo.Ui

// The full text of one agreement over the screen. It follows the form's open
// document: closing it here, by the button, Escape or a press outside, tells
// the form.
Popup {
    id: dialog

    required property var form
    readonly property var document: form.readingDocument

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - Theme.spacing * 12 : 0, Theme.dialogWidth * 1.25)
    height: Math.min(parent ? parent.height - Theme.spacing * 12 : 0,
                     body.implicitHeight + closeRow.implicitHeight + padding * 2 + Theme.spacing * 4)
    padding: Theme.spacing * 6
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: form.openDocumentSlug.length > 0
    onClosed: form.closeDocument()

    T.Overlay.modal: Rectangle {
        color: Theme.backdrop
    }

    background: Rectangle {
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.document.title ?? ""
        color: Theme.surfaceRaised
        radius: Theme.radiusLarge
        border.width: Theme.borderWidth
        border.color: Theme.border
    }

    Flickable {
        id: scroller
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: closeRow.top
        anchors.bottomMargin: Theme.spacing * 4
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            id: dialogScrollBar
            objectName: "dialogScrollBar"
            policy: ScrollBar.AlwaysOn
            visible: scroller.contentHeight > scroller.height + 1
            Accessible.name: dialog.document.title ?? ""
            contentItem: Rectangle {
                implicitWidth: Theme.spacing * 1.5
                radius: width / 2
                color: dialogScrollBar.pressed ? Theme.accentLight : Theme.textSecondary
            }
        }

        Column {
            id: body
            width: scroller.width - Theme.spacing * 3
            spacing: Theme.spacing * 3

            Rectangle {
                width: eyebrow.implicitWidth + Theme.spacing * 4
                height: eyebrow.implicitHeight + Theme.spacing * 2
                radius: height / 2
                color: Theme.accentSoft
                visible: eyebrow.text.length > 0

                Text {
                    id: eyebrow
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: dialog.document.eyebrow ?? ""
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontSmall
                    font.weight: Font.DemiBold
                }
            }

            Text {
                width: body.width
                textFormat: Text.PlainText
                text: dialog.document.title ?? ""
                color: Theme.textPrimary
                font.pixelSize: Theme.fontTitle
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                width: body.width
                textFormat: Text.PlainText
                text: dialog.document.summary ?? ""
                color: Theme.textBody
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
            }

            Text {
                width: body.width
                textFormat: Text.PlainText
                text: I18n.t("login.legal.version", {value: dialog.document.updatedAt ?? ""})
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
            }

            Repeater {
                model: dialog.document.sections ?? []

                delegate: Rectangle {
                    id: section
                    required property var modelData

                    width: body.width
                    height: sectionColumn.implicitHeight + Theme.spacing * 8
                    radius: Theme.radius
                    color: Theme.surfaceSunken
                    border.width: Theme.borderWidth
                    border.color: Theme.border

                    Column {
                        id: sectionColumn
                        x: Theme.spacing * 4
                        y: Theme.spacing * 4
                        width: section.width - Theme.spacing * 8
                        spacing: Theme.spacing * 2

                        Text {
                            width: sectionColumn.width
                            visible: text.length > 0
                            textFormat: Text.PlainText
                            text: section.modelData.title
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }

                        Repeater {
                            model: section.modelData.paragraphs

                            delegate: Text {
                                required property string modelData
                                width: sectionColumn.width
                                textFormat: Text.PlainText
                                text: modelData
                                color: Theme.textBody
                                font.pixelSize: Theme.fontBody
                                wrapMode: Text.Wrap
                            }
                        }

                        Repeater {
                            model: section.modelData.bullets

                            delegate: Row {
                                id: bullet
                                required property string modelData
                                width: sectionColumn.width
                                spacing: Theme.spacing * 2

                                Text {
                                    id: mark
                                    textFormat: Text.PlainText
                                    text: "\u2022"
                                    color: Theme.accentLight
                                    font.pixelSize: Theme.fontBody
                                    Accessible.ignored: true
                                }
                                Text {
                                    width: bullet.width - mark.width - bullet.spacing
                                    textFormat: Text.PlainText
                                    text: bullet.modelData
                                    color: Theme.textBody
                                    font.pixelSize: Theme.fontBody
                                    wrapMode: Text.Wrap
                                    Accessible.role: Accessible.ListItem
                                    Accessible.name: text
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: closeRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        implicitHeight: closeButton.implicitHeight
        height: implicitHeight

        Button {
            id: closeButton
            objectName: "documentCloseButton"
            anchors.right: parent.right
            text: I18n.t("common.close")
            focus: true
            Accessible.name: text
            Accessible.onPressAction: closeButton.clicked()
            onClicked: dialog.close()
            Keys.onReturnPressed: dialog.close()
            Keys.onEnterPressed: dialog.close()

            contentItem: Text {
                textFormat: Text.PlainText
                text: closeButton.text
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            leftPadding: Theme.spacing * 5
            rightPadding: Theme.spacing * 5
            topPadding: Theme.spacing * 2.5
            bottomPadding: Theme.spacing * 2.5
            background: Rectangle {
                radius: Theme.radius
                implicitHeight: Theme.controlHeight
                color: closeButton.down || closeButton.hovered ? Theme.surfaceHover : Theme.surfaceSunken
                border.width: closeButton.visualFocus ? Theme.focusRingWidth : Theme.borderWidth
                border.color: closeButton.visualFocus ? Theme.focusRing : Theme.border
            }
        }
    }
}
