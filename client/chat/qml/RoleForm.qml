import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The draft of the chosen role: name, colour, the two switches and the
// permissions, with saving and deleting. The editor says what may change;
// fields it locks only show.
SettingsScroll {
    id: form
    title: I18n.t("serverSettings.nav.roles")
    required property RoleEditor editor
    // The name, colour and switches change only for a role other than the
    // default one, and only with the right to edit it.
    readonly property bool editsIdentity: editor.canEdit && !editor.systemRole
    property bool confirmingDelete: false
    spacing: Theme.spacing * 3

    Connections {
        target: form.editor
        function onSelectionChanged() {
            form.confirmingDelete = false;
        }
        function onFinished(succeeded: bool) {
            if (succeeded)
                form.confirmingDelete = false;
        }
    }

    Row {
        spacing: Theme.spacing * 3
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.spacing * 4
            height: width
            radius: width / 2
            color: form.editor.swatch
        }
        Text {
            width: Math.min(implicitWidth, form.width - Theme.spacing * 12)
            textFormat: Text.PlainText
            text: form.editor.name
            color: Theme.textPrimary
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }

    SectionTitle {
        title: I18n.t("serverSettings.roles.identityTitle")
        body: I18n.t("serverSettings.roles.identityBody")
    }
    FieldLabel {
        text: I18n.t("serverSettings.roles.nameLabel")
    }
    TextField {
        width: Math.min(parent.width, Theme.dialogWidth)
        text: form.editor.name
        maximumLength: form.editor.nameLimit
        readOnly: !form.editsIdentity
        Accessible.name: I18n.t("serverSettings.roles.nameLabel")
        onTextEdited: form.editor.setName(text)
    }

    FieldLabel {
        text: I18n.t("serverSettings.roles.colorLabel")
    }
    Flow {
        width: parent.width
        spacing: Theme.spacing * 2
        Repeater {
            model: form.editor.presetColors
            // qmllint disable unqualified
            delegate: Rectangle {
                id: preset
                required property string modelData
                readonly property bool chosen: form.editor.color === modelData
                width: Theme.controlHeight - Theme.spacing * 2
                height: width
                radius: Theme.radius
                color: modelData
                opacity: form.editsIdentity ? 1 : 0.4
                border.width: activeFocus || chosen ? Theme.focusRingWidth : 0
                border.color: activeFocus ? Theme.focusRing : Theme.textPrimary
                activeFocusOnTab: form.editsIdentity
                Accessible.role: Accessible.Button
                Accessible.name: modelData
                Accessible.onPressAction: form.editor.setColor(modelData)
                Keys.onReturnPressed: form.editor.setColor(modelData)
                Keys.onSpacePressed: form.editor.setColor(modelData)
                MouseArea {
                    anchors.fill: parent
                    enabled: form.editsIdentity
                    onClicked: form.editor.setColor(preset.modelData)
                }
            }
            // qmllint enable unqualified
        }
        TextField {
            id: hexField
            width: Theme.controlHeight * 3
            height: Theme.controlHeight - Theme.spacing * 2
            text: form.editor.color
            readOnly: !form.editsIdentity
            Accessible.name: I18n.t("serverSettings.roles.colorLabel")
            // The editor takes only "#" and six hex digits; anything
            // else shows the draft's colour again.
            onEditingFinished: {
                form.editor.setColor(text);
                text = Qt.binding(() => form.editor.color);
            }
        }
        Button {
            height: Theme.controlHeight - Theme.spacing * 2
            enabled: form.editsIdentity && form.editor.color !== ""
            text: I18n.t("serverSettings.roles.clearColor")
            Accessible.name: text
            Accessible.onPressAction: form.editor.clearColor()
            onClicked: form.editor.clearColor()
        }
    }

    SectionTitle {
        title: I18n.t("serverSettings.roles.settingsTitle")
        body: I18n.t("serverSettings.roles.settingsBody")
    }
    SettingSwitch {
        title: I18n.t("serverSettings.roles.displaySeparatelyTitle")
        body: I18n.t("serverSettings.roles.displaySeparatelyBody")
        checked: form.editor.displaySeparately
        enabled: form.editsIdentity
        onToggled: on => form.editor.setDisplaySeparately(on)
    }
    SettingSwitch {
        title: I18n.t("serverSettings.roles.mentionableTitle")
        body: I18n.t("serverSettings.roles.mentionableBody")
        checked: form.editor.mentionable
        enabled: form.editsIdentity
        onToggled: on => form.editor.setMentionable(on)
    }

    SectionTitle {
        title: I18n.t("serverSettings.roles.permissionsTitle")
        body: I18n.t("serverSettings.roles.permissionsBody")
    }
    Repeater {
        model: form.editor.permissions
        // qmllint disable unqualified
        delegate: Column {
            id: permission
            required property var modelData
            required property int index
            width: form.width - Theme.spacing * 4
            spacing: Theme.spacing
            CheckBox {
                id: box
                width: parent.width
                padding: 0
                spacing: Theme.spacing * 3
                text: I18n.t(permission.modelData.labelKey)
                checked: form.editor.permissionStates[permission.index]
                enabled: form.editor.canEdit
                Accessible.name: text
                Accessible.description: I18n.t(permission.modelData.descriptionKey)
                Accessible.onPressAction: form.editor.togglePermission(permission.index)
                Accessible.onToggleAction: form.editor.togglePermission(permission.index)
                onClicked: form.editor.togglePermission(permission.index)
                contentItem: Text {
                    leftPadding: box.indicator.width + box.spacing
                    textFormat: Text.PlainText
                    text: box.text
                    color: box.enabled ? Theme.textPrimary : Theme.textSecondary
                    font.pixelSize: Theme.fontBody
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                }
            }
            Text {
                width: parent.width
                leftPadding: box.indicator.width + box.spacing
                textFormat: Text.PlainText
                text: I18n.t(permission.modelData.descriptionKey)
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
            }
        }
        // qmllint enable unqualified
    }

    Row {
        spacing: Theme.spacing * 2
        Button {
            enabled: form.editor.canEdit && !form.editor.busy
            text: form.editor.busy ? I18n.t("serverSettings.roles.saveBusy") : I18n.t("serverSettings.roles.save")
            Accessible.name: text
            Accessible.onPressAction: form.editor.submitSave()
            onClicked: form.editor.submitSave()
        }
        Button {
            visible: form.editor.canDelete && !form.confirmingDelete
            enabled: !form.editor.busy
            text: I18n.t("serverSettings.roles.delete")
            Accessible.name: text
            Accessible.onPressAction: form.confirmingDelete = true
            onClicked: form.confirmingDelete = true
        }
    }
    // Deleting asks once more, in place.
    Column {
        visible: form.editor.canDelete && form.confirmingDelete
        width: parent.width
        spacing: Theme.spacing * 2
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.roles.deleteConfirm", { "name": form.editor.name })
            color: Theme.warning
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
        Row {
            spacing: Theme.spacing * 2
            Button {
                text: I18n.t("common.cancel")
                Accessible.name: text
                Accessible.onPressAction: form.confirmingDelete = false
                onClicked: form.confirmingDelete = false
            }
            Button {
                enabled: !form.editor.busy
                text: form.editor.busy ? I18n.t("common.deleting") : I18n.t("common.delete")
                Accessible.name: text
                Accessible.onPressAction: form.editor.submitDelete()
                onClicked: form.editor.submitDelete()
            }
        }
    }

    // A section's heading and what it is about.
    component SectionTitle: Column {
        id: section
        property string title
        property string body
        width: parent ? parent.width : 0
        topPadding: Theme.spacing * 3
        spacing: Theme.spacing
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: section.title
            color: Theme.textPrimary
            font.pixelSize: Theme.fontBody
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: section.body
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        color: Theme.textBody
        font.pixelSize: Theme.fontSmall
        font.weight: Font.DemiBold
    }

    // A switch with its title and a line about it; `toggled` carries the
    // state the user asked for.
    component SettingSwitch: Column {
        id: setting
        property string title
        property string body
        property bool checked
        signal toggled(bool on)
        width: parent ? parent.width : 0
        spacing: Theme.spacing
        Switch {
            id: control
            width: parent.width
            padding: 0
            spacing: Theme.spacing * 3
            text: setting.title
            checked: setting.checked
            Accessible.name: text
            Accessible.description: setting.body
            Accessible.onPressAction: setting.toggled(!setting.checked)
            Accessible.onToggleAction: setting.toggled(!setting.checked)
            onToggled: setting.toggled(control.checked)
            contentItem: Text {
                leftPadding: control.indicator.width + control.spacing
                textFormat: Text.PlainText
                text: control.text
                color: control.enabled ? Theme.textPrimary : Theme.textSecondary
                font.pixelSize: Theme.fontBody
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
            }
        }
        Text {
            width: parent.width
            leftPadding: control.indicator.width + control.spacing
            textFormat: Text.PlainText
            text: setting.body
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
    }
}
