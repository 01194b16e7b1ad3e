import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The permission rules of one category or channel, opened from its menu:
// the everyone rule first, rules added for a role or a member, and for each
// rule an allow row and a deny row of every permission. The dialog stays
// open after a failed save (a toast says why) and closes on success.
SidebarDialog {
    id: dialog
    required property QuickOverrideEditor editor

    kicker: I18n.t("common.permissions")
    title: editor.surfaceName
    body: editor.category ? I18n.t("channelSidebar.modal.permissionsBodyCategory")
                          : I18n.t("channelSidebar.modal.permissionsBodyChannel")
    onDismissed: visible = false

    function showFor(category: bool, id: string, name: string) {
        editor.open(category, id, name);
        visible = true;
        addRole.forceActiveFocus();
    }

    Connections {
        target: dialog.editor
        function onFinished(succeeded: bool) {
            if (succeeded)
                dialog.visible = false;
        }
    }

    Row {
        spacing: Theme.spacing * 2
        Button {
            id: addRole
            enabled: dialog.editor.ready && dialog.editor.roleChoices.length > 0
            text: I18n.t("channelSidebar.permissions.addRoleRule")
            Accessible.name: text
            onClicked: roleMenu.popup(addRole, 0, addRole.height)
        }
        Button {
            id: addMember
            enabled: dialog.editor.ready && dialog.editor.memberChoices.length > 0
            text: I18n.t("channelSidebar.permissions.addMemberRule")
            Accessible.name: text
            onClicked: memberMenu.popup(addMember, 0, addMember.height)
        }
    }

    Menu {
        id: roleMenu
        title: I18n.t("channelSidebar.permissions.selectRole")
        Instantiator {
            model: dialog.editor.roleChoices
            delegate: MenuItem {
                required property var modelData
                text: modelData.label
                Accessible.name: text
                // qmllint disable unqualified
                onTriggered: dialog.editor.addRoleRule(modelData.id)
                // qmllint enable unqualified
            }
            onObjectAdded: (index, item) => roleMenu.insertItem(index, item)
            onObjectRemoved: (index, item) => roleMenu.removeItem(item)
        }
    }
    Menu {
        id: memberMenu
        title: I18n.t("channelSidebar.permissions.selectMember")
        Instantiator {
            model: dialog.editor.memberChoices
            delegate: MenuItem {
                required property var modelData
                text: modelData.label
                Accessible.name: text
                // qmllint disable unqualified
                onTriggered: dialog.editor.addMemberRule(modelData.id)
                // qmllint enable unqualified
            }
            onObjectAdded: (index, item) => memberMenu.insertItem(index, item)
            onObjectRemoved: (index, item) => memberMenu.removeItem(item)
        }
    }

    Column {
        visible: dialog.editor.loading
        width: parent.width
        spacing: Theme.spacing
        Text {
            textFormat: Text.PlainText
            text: I18n.t("channelSidebar.permissions.loadingTitle")
            color: Theme.textPrimary
            font.pixelSize: Theme.fontBody
        }
        Text {
            textFormat: Text.PlainText
            text: I18n.t("channelSidebar.permissions.loadingBody")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
        }
    }

    ListView {
        id: rules
        visible: dialog.editor.ready
        width: parent.width
        // The panel keeps to the window; longer lists scroll.
        height: Math.min(contentHeight, dialog.height * 0.5)
        clip: true
        spacing: Theme.spacing * 4
        model: dialog.editor.rules
        ScrollBar.vertical: ScrollBar {
            Accessible.name: I18n.t("common.permissions")
        }

        // qmllint disable unqualified
        delegate: Column {
            id: rule
            required property int index
            required property string title
            required property string subtitleKey
            required property var pillStates
            required property bool removable
            width: ListView.view.width - Theme.spacing * 3
            spacing: Theme.spacing * 2

            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, remove.implicitHeight)
                Column {
                    id: heading
                    anchors.left: parent.left
                    anchors.right: remove.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: rule.title
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: I18n.t(rule.subtitleKey)
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                    }
                }
                Button {
                    id: remove
                    anchors.right: parent.right
                    visible: rule.removable
                    text: "✕"
                    Accessible.name: I18n.t("serverSettings.permissions.remove") + ": " + rule.title
                    onClicked: dialog.editor.removeRule(rule.index)
                }
            }

            // The allow row, then the deny row.
            Repeater {
                model: [true, false]
                delegate: Column {
                    id: pillRow
                    required property bool modelData
                    readonly property bool allow: modelData
                    width: rule.width
                    spacing: Theme.spacing

                    Text {
                        textFormat: Text.PlainText
                        text: pillRow.allow ? I18n.t("serverSettings.permissions.allow")
                                            : I18n.t("serverSettings.permissions.deny")
                        color: pillRow.allow ? Theme.success : Theme.danger
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.DemiBold
                    }
                    Flow {
                        width: parent.width
                        spacing: Theme.spacing
                        Repeater {
                            model: dialog.editor.permissions
                            delegate: Button {
                                id: pill
                                required property int index
                                required property var modelData
                                readonly property bool on: rule.pillStates[index] === (pillRow.allow ? 1 : 2)
                                text: I18n.t(modelData.labelKey)
                                font.pixelSize: Theme.fontCaption
                                topPadding: Theme.spacing
                                bottomPadding: Theme.spacing
                                leftPadding: Theme.spacing * 2
                                rightPadding: Theme.spacing * 2
                                flat: !on
                                highlighted: on
                                Accessible.name: text
                                Accessible.description: pillRow.allow ? I18n.t("serverSettings.permissions.allow")
                                                                      : I18n.t("serverSettings.permissions.deny")
                                Accessible.checkable: true
                                Accessible.checked: on
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                ToolTip.text: I18n.t(modelData.descriptionKey)
                                onClicked: dialog.editor.togglePill(rule.index, pill.index, pillRow.allow)
                            }
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    Row {
        anchors.right: parent.right
        spacing: Theme.spacing * 2
        Button {
            text: I18n.t("common.cancel")
            Accessible.name: text
            onClicked: dialog.visible = false
        }
        Button {
            enabled: dialog.editor.ready && !dialog.editor.busy
            text: dialog.editor.busy ? I18n.t("serverSettings.permissions.saveBusy") : I18n.t("common.save")
            Accessible.name: text
            onClicked: dialog.editor.submitSave()
        }
    }
}
