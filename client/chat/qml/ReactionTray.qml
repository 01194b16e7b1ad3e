pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// One message's reactions: a pill per group (its emoji and count, marked
// when the user is among those who reacted), each with a small button for
// who reacted, and the add button that opens the picker. What a press does
// and what each part reads come from the controller, so that channel and
// conversation messages share the tray.
Item {
    id: tray
    required property ReactionController controller
    required property string messageId
    // The message's `reactions` role.
    required property var reactions
    // The picker the add button opens; none leaves the button out.
    property ReactionPicker picker: null
    // Conversations offer the add button on a message without reactions.
    property bool addWhenEmpty: false
    // As a script array: the linter reads QStringList without its methods.
    readonly property var busyPills: controller.busyPills
    property real topPadding: 0
    readonly property int pillHeight: Theme.fontBody + Theme.spacing * 3

    // One line of pills from the start: a row is laid out as soon as it is
    // made, before the pills are placed. More lines grow it afterwards.
    implicitHeight: topPadding + Math.max(pills.implicitHeight, pillHeight)

    Flow {
        id: pills
        y: tray.topPadding
        width: tray.width
        spacing: Theme.spacing

        Repeater {
            model: tray.reactions

            Rectangle {
                id: group
                required property var modelData
                readonly property string pillId: tray.controller.pillId(tray.messageId, modelData.key)
                readonly property bool busy: tray.busyPills.indexOf(pillId) >= 0

                visible: modelData.count > 0
                width: pill.width + detailsButton.width
                height: tray.pillHeight
                radius: height / 2
                color: group.modelData.reactedByCurrentUser ? Theme.accentSoft : Theme.surfaceRaised
                border.width: Theme.borderWidth
                border.color: group.modelData.reactedByCurrentUser ? Theme.accent : Theme.border

                AbstractButton {
                    id: pill
                    objectName: "reactionPill:" + group.pillId
                    // For the keyboard and for tests: the group as the pill shows it.
                    readonly property int count: group.modelData.count
                    readonly property bool own: group.modelData.reactedByCurrentUser
                    height: parent.height
                    leftPadding: Theme.spacing * 2
                    rightPadding: Theme.spacing
                    enabled: tray.controller.canReact && !group.busy
                    Accessible.name: tray.controller.pillLabel(group.modelData)
                    Accessible.checkable: true
                    Accessible.checked: own
                    onClicked: tray.controller.togglePill(tray.messageId, group.modelData.key)

                    contentItem: Row {
                        spacing: Theme.spacing
                        opacity: pill.enabled ? 1 : 0.6

                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: group.modelData.custom
                            width: Theme.fontBody + Theme.spacing
                            height: width
                            source: group.modelData.custom ? group.modelData.imageUrl : ""
                            sourceSize.width: width
                            sourceSize.height: height
                            asynchronous: true
                            fillMode: Image.PreserveAspectFit
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !group.modelData.custom
                            textFormat: Text.PlainText
                            text: group.modelData.emoji
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontBody
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: I18n.formatNumber(pill.count)
                            color: pill.own ? Theme.accentLight : Theme.textBody
                            font.pixelSize: Theme.fontSmall
                            font.weight: Font.DemiBold
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: pill.hovered ? Theme.surfaceHover : "transparent"
                        border.width: pill.visualFocus ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                    }
                }
                AbstractButton {
                    id: detailsButton
                    objectName: "reactionDetails:" + group.pillId
                    anchors.left: pill.right
                    height: parent.height
                    leftPadding: Theme.spacing
                    rightPadding: Theme.spacing * 2
                    Accessible.name: tray.controller.detailsButtonLabel(group.modelData)
                    Accessible.description: tray.controller.detailsButtonTitle
                    onClicked: tray.controller.showDetails(tray.messageId, group.modelData.key)

                    // The shared tooltip: rows stay cheap to make.
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: tray.controller.detailsButtonTitle
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: "⋯"
                        color: detailsButton.hovered ? Theme.textPrimary : Theme.textSecondary
                        font.pixelSize: Theme.fontSmall
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: "transparent"
                        border.width: detailsButton.visualFocus ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                    }
                }
            }
        }

        AbstractButton {
            id: addButton
            objectName: "reactionAdd:" + tray.messageId
            visible: tray.picker !== null && tray.controller.canReact
                     && (tray.addWhenEmpty || tray.reactions.length > 0)
            height: tray.pillHeight
            leftPadding: Theme.spacing * 2
            rightPadding: Theme.spacing * 2
            Accessible.name: tray.controller.addLabel
            onClicked: tray.picker.openFor(tray.messageId, addButton)

            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: tray.controller.addLabel
            contentItem: Text {
                textFormat: Text.PlainText
                text: "☺+"
                color: addButton.hovered ? Theme.textPrimary : Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: height / 2
                color: addButton.hovered ? Theme.surfaceHover : Theme.surfaceRaised
                border.width: addButton.visualFocus ? Theme.focusRingWidth : Theme.borderWidth
                border.color: addButton.visualFocus ? Theme.focusRing : Theme.border
            }
        }
    }
}
