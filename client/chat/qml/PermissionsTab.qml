import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The permission rules of the server's categories or channels: the list of
// them on the left, the rules of the chosen one on the right, each for
// everyone, a role or a member, with a pill per permission. Nothing is sent
// until "Save permissions".
Item {
    id: tab
    required property ServerOverrideEditor editor
    // Read once: the lists are rebuilt on every read.
    readonly property var permissions: editor.permissions
    readonly property var groups: editor.groups
    readonly property var roleChoices: editor.roleChoices
    readonly property var memberChoices: editor.memberChoices
    // In the order of ServerOverrideEditor.Target.
    readonly property var targetTypes: [
        { "label": I18n.t("serverSettings.permissions.targetTypeEveryone"), "secondary": "" },
        { "label": I18n.t("serverSettings.permissions.targetTypeRole"), "secondary": "" },
        { "label": I18n.t("serverSettings.permissions.targetTypeMember"), "secondary": "" }
    ]
    readonly property bool editable: editor.ready && !editor.busy

    function indexOfId(choices: var, id: string): int {
        for (let i = 0; i < choices.length; ++i) {
            if (choices[i].id === id)
                return i;
        }
        return -1;
    }

    Rectangle {
        id: side
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Theme.sideColumnWidth
        radius: Theme.radius
        color: Theme.surface

        Column {
            id: sideHead
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.spacing * 3
            spacing: Theme.spacing * 2

            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t("serverSettings.permissions.resourceTitle")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t("serverSettings.permissions.resourceBody")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
            }
            Row {
                spacing: Theme.spacing * 3
                Accessible.role: Accessible.Grouping
                Accessible.name: I18n.t("serverSettings.permissions.resourceTitle")
                KindChoice {
                    text: I18n.t("serverSettings.permissions.categoriesTab")
                    checked: !tab.editor.channels
                    onChosen: tab.editor.channels = false
                }
                KindChoice {
                    text: I18n.t("serverSettings.permissions.channelsTab")
                    checked: tab.editor.channels
                    onChosen: tab.editor.channels = true
                }
            }
        }

        ListView {
            id: surfaceList
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: sideHead.bottom
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing * 2
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: tab.editor.surfaces

            // qmllint disable unqualified
            delegate: Rectangle {
                id: surface
                required property var modelData
                readonly property bool selected: tab.editor.surfaceId === modelData.id
                width: ListView.view.width
                height: Theme.controlHeight
                radius: Theme.radius
                color: selected ? Theme.accentSoft : surfaceArea.containsMouse ? Theme.surfaceHover : "transparent"
                border.width: activeFocus ? Theme.focusRingWidth : 0
                border.color: Theme.focusRing
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: tab.editor.selectSurface(modelData.id)
                Keys.onReturnPressed: tab.editor.selectSurface(modelData.id)
                Keys.onSpacePressed: tab.editor.selectSurface(modelData.id)

                Text {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.spacing * 3
                    anchors.rightMargin: Theme.spacing * 2
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: surface.modelData.label
                    color: surface.selected ? Theme.textPrimary : Theme.textBody
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideRight
                }
                MouseArea {
                    id: surfaceArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: tab.editor.selectSurface(surface.modelData.id)
                }
            }
            // qmllint enable unqualified
        }
        Text {
            anchors.left: surfaceList.left
            anchors.right: surfaceList.right
            anchors.top: surfaceList.top
            anchors.margins: Theme.spacing
            visible: surfaceList.count === 0
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.permissions.noResource")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
    }

    Column {
        id: head
        anchors.left: side.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Theme.spacing * 6
        spacing: Theme.spacing * 2

        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.permissions.editorTitle")
            color: Theme.textPrimary
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.permissions.editorBody")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
        Row {
            spacing: Theme.spacing * 2
            Button {
                enabled: tab.editable
                text: I18n.t("serverSettings.permissions.newRule")
                Accessible.name: text
                Accessible.onPressAction: tab.editor.newRule()
                onClicked: tab.editor.newRule()
            }
            Button {
                enabled: tab.editable
                text: tab.editor.busy ? I18n.t("serverSettings.permissions.saveBusy")
                                      : I18n.t("serverSettings.permissions.save")
                Accessible.name: text
                Accessible.onPressAction: tab.editor.submitSave()
                onClicked: tab.editor.submitSave()
            }
        }
        Text {
            width: parent.width
            visible: tab.editor.loading || (tab.editor.ready && rules.count === 0)
            textFormat: Text.PlainText
            text: tab.editor.loading ? I18n.t("serverSettings.permissions.loading")
                                     : I18n.t("serverSettings.permissions.empty")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
    }

    SettingsScroll {
        id: pane
        title: I18n.t("serverSettings.permissions.editorTitle")
        anchors.left: head.left
        anchors.right: parent.right
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: Theme.spacing * 3
        spacing: Theme.spacing * 3

        Repeater {
            id: rules
            model: tab.editor.rules

            // Each rule reaches the tab and its own properties from the
            // pills inside it, which Qt 6.4's linter cannot follow.
            // qmllint disable unqualified
            delegate: Rectangle {
                id: rule
                required property int index
                required property int targetType
                required property string targetId
                required property string title
                required property string subtitleKey
                required property var pillStates
                required property bool removable
                readonly property var choices: targetType === ServerOverrideEditor.Role ? tab.roleChoices
                                             : targetType === ServerOverrideEditor.Member ? tab.memberChoices : []
                width: pane.width - Theme.spacing * 4
                height: card.implicitHeight + Theme.spacing * 8
                radius: Theme.radius
                color: Theme.surface
                border.width: Theme.borderWidth
                border.color: Theme.border

                Column {
                    id: card
                    anchors.fill: parent
                    anchors.margins: Theme.spacing * 4
                    spacing: Theme.spacing * 3

                    Column {
                        width: parent.width
                        spacing: Theme.spacing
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
                            width: parent.width
                            textFormat: Text.PlainText
                            text: I18n.t(rule.subtitleKey)
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontSmall
                        }
                    }

                    Flow {
                        width: parent.width
                        spacing: Theme.spacing * 2
                        ChoiceBox {
                            model: tab.targetTypes
                            currentIndex: rule.targetType
                            displayText: rule.targetType >= 0 && rule.targetType < tab.targetTypes.length
                                         ? tab.targetTypes[rule.targetType].label : ""
                            enabled: tab.editable
                            Accessible.name: I18n.t("serverSettings.permissions.targetType")
                            onActivated: index => tab.editor.setTargetType(rule.index, index)
                        }
                        ChoiceBox {
                            visible: rule.targetType !== ServerOverrideEditor.Everyone
                            model: rule.choices
                            currentIndex: tab.indexOfId(rule.choices, rule.targetId)
                            displayText: rule.choices.length > 0 ? rule.title
                                       : rule.targetType === ServerOverrideEditor.Role
                                         ? I18n.t("serverSettings.permissions.noRole")
                                         : I18n.t("serverSettings.permissions.noMember")
                            enabled: tab.editable && rule.choices.length > 0
                            Accessible.name: rule.targetType === ServerOverrideEditor.Role
                                             ? I18n.t("serverSettings.permissions.targetTypeRole")
                                             : I18n.t("serverSettings.permissions.targetTypeMember")
                            onActivated: index => tab.editor.setTarget(rule.index, rule.choices[index].id)
                        }
                        Button {
                            visible: rule.removable
                            enabled: tab.editable
                            text: I18n.t("serverSettings.permissions.remove")
                            Accessible.name: text
                            Accessible.description: rule.title
                            Accessible.onPressAction: tab.editor.removeRule(rule.index)
                            onClicked: tab.editor.removeRule(rule.index)
                        }
                    }

                    Repeater {
                        model: tab.groups
                        delegate: Column {
                            id: group
                            required property var modelData
                            width: card.width
                            spacing: Theme.spacing * 2
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: I18n.t(group.modelData.titleKey)
                                color: Theme.textBody
                                font.pixelSize: Theme.fontSmall
                                font.weight: Font.DemiBold
                            }
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: I18n.t(group.modelData.bodyKey)
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontCaption
                                wrapMode: Text.Wrap
                            }
                            Flow {
                                width: parent.width
                                spacing: Theme.spacing * 2
                                Repeater {
                                    model: group.modelData.indices
                                    delegate: PermissionPill {
                                        required property int modelData
                                        label: I18n.t(tab.permissions[modelData].labelKey)
                                        pillState: rule.pillStates[modelData]
                                        enabled: tab.editable
                                        onActivated: tab.editor.cyclePill(rule.index, modelData)
                                    }
                                }
                            }
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    // One side of the categories or channels switch.
    component KindChoice: RadioButton {
        id: choice
        signal chosen
        padding: 0
        spacing: Theme.spacing * 2
        Accessible.name: text
        Accessible.onPressAction: choice.chosen()
        onClicked: choice.chosen()
        contentItem: Text {
            leftPadding: choice.indicator.width + choice.spacing
            textFormat: Text.PlainText
            text: choice.text
            color: choice.checked ? Theme.textPrimary : Theme.textBody
            font.pixelSize: Theme.fontSmall
            verticalAlignment: Text.AlignVCenter
        }
    }
}
