pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// Choosing friends for a group: a new group, or people added to a
// conversation (a direct conversation becomes a group with its history).
// The name is optional; confirming needs one person at least.
SidebarDialog {
    id: dialog
    required property ConversationStore conversations
    // Tells when an edit ended.
    required property ConversationChat chat
    // The conversation people are added to; empty makes a new group.
    property string conversationId: ""
    property bool direct: false
    // The friends offered, and the user ids ticked.
    property var friends: []
    property var chosen: []
    readonly property bool adding: conversationId !== ""
    readonly property bool saving: conversations.groupEditing

    objectName: "groupPicker"

    // A new group; or people for the conversation, whose name the field
    // starts with.
    function show(conversationId: string, direct: bool, name: string) {
        dialog.conversationId = conversationId;
        dialog.direct = direct;
        dialog.friends = dialog.conversations.pickableFriends(conversationId);
        dialog.chosen = [];
        nameField.text = name;
        dialog.visible = true;
        list.forceActiveFocus();
    }

    function toggle(userId: string) {
        const next = dialog.chosen.slice();
        const at = next.indexOf(userId);
        if (at >= 0)
            next.splice(at, 1);
        else
            next.push(userId);
        dialog.chosen = next;
    }

    function confirm() {
        if (dialog.chosen.length === 0 || dialog.saving)
            return;
        if (dialog.adding)
            dialog.conversations.addMembers(dialog.conversationId, dialog.chosen, nameField.text);
        else
            dialog.conversations.createGroup(dialog.chosen, nameField.text);
    }

    kicker: I18n.t("social.groupPicker.kicker")
    title: !adding ? I18n.t("app.page.groupModal.title")
                   : direct ? I18n.t("social.conversationCenter.modal.directToGroupTitle")
                            : I18n.t("social.conversationCenter.modal.groupAddMembersTitle")
    body: !adding ? I18n.t("app.page.groupModal.description")
                  : direct ? I18n.t("social.conversationCenter.modal.directToGroupDescription")
                                : I18n.t("social.conversationCenter.modal.groupAddMembersDescription")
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
        kicker: I18n.t("social.groupPicker.optionalKicker")
        title: I18n.t("social.groupPicker.nameTitle")
    }
    TextField {
        id: nameField
        objectName: "groupName"
        width: parent.width
        maximumLength: 64
        enabled: !dialog.saving
        placeholderText: I18n.t("social.groupPicker.namePlaceholder")
        Accessible.name: I18n.t("social.groupPicker.nameTitle")
        onAccepted: dialog.confirm()
    }
    SectionHeading {
        width: parent.width
        small: true
        kicker: I18n.t("social.groupPicker.friendsKicker")
        title: I18n.t("social.groupPicker.peopleTitle")
        subtitle: I18n.t("social.groupPicker.selectedCount", { "count": dialog.chosen.length })
    }
    ListView {
        id: list
        objectName: "groupPickerFriends"
        width: parent.width
        height: Math.min(contentHeight, Theme.controlHeight * 6)
        clip: true
        model: dialog.friends
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: I18n.t("social.groupPicker.peopleTitle")
        Keys.onSpacePressed: {
            if (currentIndex >= 0)
                dialog.toggle(dialog.friends[currentIndex].userId);
        }
        ScrollBar.vertical: ScrollBar {
            Accessible.name: I18n.t("social.groupPicker.peopleTitle")
        }

        delegate: CheckDelegate {
            id: option
            required property int index
            required property var modelData
            objectName: "pick:" + modelData.userId
            width: ListView.view.width
            checked: dialog.chosen.indexOf(modelData.userId) >= 0
            enabled: !dialog.saving
            text: modelData.name
            Accessible.name: modelData.name
            Accessible.checkable: true
            Accessible.checked: checked
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: {
                ListView.view.currentIndex = index;
                dialog.toggle(modelData.userId);
            }
            background: Rectangle {
                color: option.highlighted || option.hovered ? Theme.surfaceHover : "transparent"
                radius: Theme.radius
                border.width: option.visualFocus ? Theme.focusRingWidth : 0
                border.color: Theme.focusRing
            }
            contentItem: Row {
                spacing: Theme.spacing * 2
                PersonAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    size: Theme.controlHeight - Theme.spacing * 2
                    imageUrl: option.modelData.avatarUrl
                    initial: option.modelData.initial
                    presenceColour: option.modelData.presenceColour
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: option.availableWidth - Theme.controlHeight - option.indicator.width - Theme.spacing * 2
                    textFormat: Text.PlainText
                    text: option.modelData.name
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideRight
                }
            }
        }
    }
    Text {
        width: parent.width
        visible: dialog.friends.length === 0
        textFormat: Text.PlainText
        text: I18n.t("social.groupPicker.empty")
        color: Theme.textBody
        font.pixelSize: Theme.fontBody
        wrapMode: Text.Wrap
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
            objectName: "groupPickerConfirm"
            enabled: dialog.chosen.length > 0 && !dialog.saving
            text: dialog.saving ? I18n.t("social.groupPicker.saving")
                                : !dialog.adding ? I18n.t("app.page.groupModal.confirm")
                                                 : dialog.direct ? I18n.t("social.conversationCenter.modal.directToGroupConfirm")
                                                                 : I18n.t("social.conversationCenter.modal.groupAddMembersConfirm")
            Accessible.name: text
            onClicked: dialog.confirm()
        }
    }
}
