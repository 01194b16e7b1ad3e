import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Ui

// Asks before a link leaves the application for the browser. Covers its
// parent (the window) while the store has a pending link; give it a z above
// the page it covers.
FocusScope {
    id: dialog
    required property var store

    readonly property var link: store.pendingLink
    readonly property bool busy: store.opening

    function cancel() {
        if (!dialog.busy)
            dialog.store.clearPendingLink();
    }

    function open() {
        if (!dialog.busy)
            dialog.store.confirmOpen();
    }

    anchors.fill: parent
    visible: store.hasPendingLink
    focus: visible

    // The safe choice has the focus whenever the dialog can be answered,
    // also after a failed attempt re-enables the buttons.
    onVisibleChanged: if (visible) cancelButton.forceActiveFocus()
    onBusyChanged: if (visible && !busy) cancelButton.forceActiveFocus()

    Keys.onEscapePressed: dialog.cancel()

    Rectangle {
        anchors.fill: parent
        color: Theme.surfaceSunken
        opacity: 0.8
        Accessible.ignored: true

        // Takes every click and wheel turn so nothing underneath reacts.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onClicked: dialog.cancel()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(Theme.spacing * 112, dialog.width - Theme.spacing * 8)
        height: content.implicitHeight + Theme.spacing * 12
        radius: Theme.radiusLarge
        color: Theme.surfaceRaised

        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.t("externalLink.modal.title")
        Accessible.description: I18n.t("externalLink.modal.body")

        // Clicks on the panel are not clicks on the backdrop.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.spacing * 6
            spacing: Theme.spacing * 3

            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t("externalLink.modal.kicker")
                color: Theme.accentLight
                font.pixelSize: Theme.fontSmall
                font.weight: Font.DemiBold
                font.capitalization: Font.AllUppercase
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t("externalLink.modal.title")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontTitle
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t("externalLink.modal.body")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
            }

            Rectangle {
                width: parent.width
                height: card.implicitHeight + Theme.spacing * 6
                radius: Theme.radius
                color: Theme.surfaceSunken

                Column {
                    id: card
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: Theme.spacing * 3
                    spacing: Theme.spacing

                    Text {
                        objectName: "linkTitle"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: dialog.store.displayTitle
                              || I18n.t("externalLink.modal.defaultTitle")
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "linkHost"
                        width: parent.width
                        visible: !!dialog.link && dialog.link.host !== null
                        textFormat: Text.PlainText
                        text: dialog.link && dialog.link.host !== null ? dialog.link.host : ""
                        color: Theme.accentLight
                        font.pixelSize: Theme.fontSmall
                        elide: Text.ElideRight
                    }
                    // The whole address: this is what the user decides on.
                    Text {
                        objectName: "linkUrl"
                        width: parent.width
                        text: dialog.link ? dialog.link.url : ""
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontSmall
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        maximumLineCount: 4
                        elide: Text.ElideRight
                    }
                }
            }

            Row {
                anchors.right: parent.right
                spacing: Theme.spacing * 2

                Button {
                    id: cancelButton
                    objectName: "cancelButton"
                    text: I18n.t("common.cancel")
                    enabled: !dialog.busy
                    Accessible.name: text
                    Accessible.onPressAction: dialog.cancel()
                    KeyNavigation.tab: openButton
                    KeyNavigation.backtab: openButton
                    Keys.onReturnPressed: dialog.cancel()
                    Keys.onEnterPressed: dialog.cancel()
                    onClicked: dialog.cancel()

                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: cancelButton.text
                        color: Theme.textPrimary
                        opacity: cancelButton.enabled ? 1 : 0.5
                        font.pixelSize: Theme.fontBody
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitWidth: Theme.spacing * 24
                        implicitHeight: Theme.spacing * 9
                        radius: Theme.radius
                        color: cancelButton.down ? Theme.surfaceSunken : Theme.surface
                        border.width: cancelButton.activeFocus ? 2 : 0
                        border.color: Theme.accentLight
                    }
                }

                Button {
                    id: openButton
                    objectName: "openButton"
                    text: dialog.busy ? I18n.t("externalLink.modal.opening")
                                      : I18n.t("externalLink.modal.open")
                    enabled: !dialog.busy
                    Accessible.name: text
                    Accessible.onPressAction: dialog.open()
                    KeyNavigation.tab: cancelButton
                    KeyNavigation.backtab: cancelButton
                    Keys.onReturnPressed: dialog.open()
                    Keys.onEnterPressed: dialog.open()
                    onClicked: dialog.open()

                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: openButton.text
                        color: Theme.textPrimary
                        opacity: openButton.enabled ? 1 : 0.5
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitWidth: Theme.spacing * 28
                        implicitHeight: Theme.spacing * 9
                        radius: Theme.radius
                        color: openButton.down ? Theme.accentLight : Theme.accent
                        opacity: openButton.enabled ? 1 : 0.6
                        border.width: openButton.activeFocus ? 2 : 0
                        border.color: Theme.textPrimary
                    }
                }
            }
        }
    }
}
