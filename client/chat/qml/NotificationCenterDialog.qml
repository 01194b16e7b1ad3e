import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The notification centre over the whole window: the unread chip, mark all
// read, close, and the entries newest first (or the empty state). An entry
// opens its place; Escape and the backdrop close the centre.
Popup {
    id: popup
    required property NotificationCenter center

    objectName: "notificationCenter"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.dialogWidth + Theme.spacing * 20,
                    parent ? parent.width - Theme.spacing * 8 : Theme.dialogWidth)
    height: Math.min(Theme.dialogWidth + Theme.spacing * 40,
                     parent ? parent.height - Theme.spacing * 16 : Theme.dialogWidth)
    padding: Theme.spacing * 5
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: popup.center.open
    onOpened: entries.forceActiveFocus()
    onClosed: popup.center.close()

    T.Overlay.modal: Rectangle {
        color: Theme.backdrop
    }

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.t("notifications.center.aria")
    }

    Item {
        id: header
        width: parent.width
        height: Math.max(titles.implicitHeight, actions.implicitHeight)

        Column {
            id: titles
            anchors.left: parent.left
            anchors.right: actions.left
            anchors.rightMargin: Theme.spacing * 3
            spacing: Theme.spacing

            Row {
                width: parent.width
                spacing: Theme.spacing * 2

                Text {
                    textFormat: Text.PlainText
                    text: I18n.t("notifications.center.title")
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontTitle
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    objectName: "notificationUnreadChip"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: popup.center.unreadChip !== ""
                    width: chip.implicitWidth + Theme.spacing * 4
                    height: chip.implicitHeight + Theme.spacing * 2
                    radius: height / 2
                    color: Theme.accentSoft
                    Text {
                        id: chip
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: popup.center.unreadChip
                        color: Theme.accentLight
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.DemiBold
                    }
                }
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: popup.center.subtitle
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
            }
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: Theme.spacing * 2

            Button {
                objectName: "notificationMarkAll"
                enabled: popup.center.canMarkAllRead
                text: I18n.t("notifications.center.markAllRead")
                Accessible.name: text
                onClicked: popup.center.markAllRead()
            }
            Button {
                objectName: "notificationClose"
                width: height
                flat: true
                text: ""
                Accessible.name: I18n.t("notifications.center.closeAria")
                onClicked: popup.center.close()
                Icon {
                    anchors.centerIn: parent
                    width: Theme.fontBody
                    height: width
                    name: "close"
                    color: Theme.textPrimary
                }
            }
        }
    }

    ListView {
        id: entries
        objectName: "notificationEntries"
        anchors.top: header.bottom
        anchors.topMargin: Theme.spacing * 4
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        spacing: Theme.spacing * 2
        model: popup.center.entries
        keyNavigationEnabled: true
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: I18n.t("notifications.center.aria")
        Keys.onReturnPressed: popup.center.openEntryAt(currentIndex)
        Keys.onSpacePressed: popup.center.openEntryAt(currentIndex)

        // The delegate reaches the popup; Qt 6.4's linter cannot follow a
        // delegate's scope outwards.
        // qmllint disable unqualified
        delegate: Rectangle {
            id: entry
            required property int index
            required property string notificationId
            required property bool isReaction
            required property bool isRead
            required property string kindLabel
            required property string headline
            required property string preview
            required property string avatarUrl
            required property string avatarLetter
            required property string time
            required property string context
            readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus

            objectName: "notification:" + notificationId
            width: ListView.view.width
            height: body.implicitHeight + Theme.spacing * 6
            radius: Theme.radius
            color: area.containsMouse ? Theme.surfaceHover : entry.isRead ? "transparent" : Theme.surface
            border.width: entry.current ? Theme.focusRingWidth : 0
            border.color: Theme.focusRing
            Accessible.role: Accessible.Button
            Accessible.name: entry.headline + ". " + entry.preview
            Accessible.description: entry.context + ", " + entry.time
            Accessible.onPressAction: popup.center.openEntry(entry.notificationId)

            PersonAvatar {
                id: avatar
                anchors.left: parent.left
                anchors.leftMargin: Theme.spacing * 3
                anchors.top: parent.top
                anchors.topMargin: Theme.spacing * 3
                imageUrl: entry.avatarUrl
                initial: entry.avatarLetter
            }
            Rectangle {
                // A reaction entry shows what it is about over the picture.
                visible: entry.isReaction
                anchors.right: avatar.right
                anchors.bottom: avatar.bottom
                anchors.margins: -Theme.spacing
                width: Theme.fontBody + Theme.spacing
                height: width
                radius: width / 2
                color: Theme.surfaceRaised
                Icon {
                    anchors.centerIn: parent
                    width: Theme.fontSmall
                    height: width
                    name: "reaction"
                    color: Theme.warning
                }
            }
            Column {
                id: body
                anchors.left: avatar.right
                anchors.leftMargin: Theme.spacing * 3
                anchors.right: dot.left
                anchors.rightMargin: Theme.spacing * 2
                anchors.top: parent.top
                anchors.topMargin: Theme.spacing * 3
                spacing: Theme.spacing

                Row {
                    width: parent.width
                    spacing: Theme.spacing * 2
                    Text {
                        textFormat: Text.PlainText
                        text: entry.kindLabel
                        color: Theme.accentLight
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.DemiBold
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: entry.time
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                    }
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: entry.headline
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: entry.isRead ? Font.Normal : Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: entry.preview
                    color: Theme.textBody
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: entry.context
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontCaption
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                id: dot
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacing * 3
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.spacing * 2
                height: width
                radius: width / 2
                visible: !entry.isRead
                color: Theme.accent
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                onClicked: popup.center.openEntry(entry.notificationId)
            }
        }
        // qmllint enable unqualified

        Column {
            objectName: "notificationEmpty"
            anchors.centerIn: parent
            width: parent.width
            visible: popup.center.empty
            spacing: Theme.spacing * 2
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: I18n.t("notifications.center.emptyTitle")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: I18n.t("notifications.center.emptyBody")
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
            }
        }
    }
}
