import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// A group's new name, at most 64 characters; saving needs one that is not
// blank.
SidebarDialog {
    id: dialog
    required property ConversationStore conversations
    // Tells when an edit ended.
    required property ConversationChat chat
    property string conversationId: ""
    readonly property bool saving: conversations.groupEditing

    objectName: "renameGroup"

    function show(conversationId: string, name: string) {
        dialog.conversationId = conversationId;
        nameField.text = name;
        dialog.visible = true;
        nameField.forceActiveFocus();
        nameField.selectAll();
    }

    function confirm() {
        if (nameField.text.trim() === "" || dialog.saving)
            return;
        dialog.conversations.rename(dialog.conversationId, nameField.text);
    }

    kicker: I18n.t("social.rename.kicker")
    title: I18n.t("social.rename.title")
    body: I18n.t("social.rename.body")
    onDismissed: {
        if (!dialog.saving)
            dialog.visible = false;
    }

    Connections {
        target: dialog.chat
        function onGroupEditFinished(succeeded: bool) {
            if (succeeded && dialog.visible)
                dialog.visible = false;
        }
    }

    SectionHeading {
        width: parent.width
        small: true
        kicker: I18n.t("social.rename.headingKicker")
        title: I18n.t("social.rename.heading")
    }
    TextField {
        id: nameField
        objectName: "renameField"
        width: parent.width
        maximumLength: 64
        enabled: !dialog.saving
        placeholderText: I18n.t("social.rename.placeholder")
        Accessible.name: I18n.t("social.rename.heading")
        onAccepted: dialog.confirm()
    }
    Row {
        anchors.right: parent.right
        spacing: Theme.spacing * 2
        Button {
            enabled: !dialog.saving
            text: I18n.t("common.cancel")
            Accessible.name: text
            onClicked: dialog.visible = false
        }
        Button {
            objectName: "renameConfirm"
            enabled: nameField.text.trim() !== "" && !dialog.saving
            text: dialog.saving ? I18n.t("social.rename.saving") : I18n.t("social.rename.submit")
            Accessible.name: text
            onClicked: dialog.confirm()
        }
    }
}
