import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// Creating, editing and deleting a channel or a category. The dialog stays
// open after a failure (the sidebar shows why) and closes on success.
SidebarDialog {
    id: dialog
    required property ChannelSidebar sidebar

    enum Mode { CreateChannel, CreateCategory, EditChannel, EditCategory, DeleteChannel, DeleteCategory }
    property int mode: ChannelDialog.CreateChannel
    property string itemId
    // Where a new channel goes: a category (empty for the top level) and a
    // slot (below 0 for the end).
    property string categoryId
    property string categoryName
    property int slotIndex: -1

    readonly property bool isCategory: mode === ChannelDialog.CreateCategory
                                       || mode === ChannelDialog.EditCategory
                                       || mode === ChannelDialog.DeleteCategory
    readonly property bool isDelete: mode === ChannelDialog.DeleteChannel
                                     || mode === ChannelDialog.DeleteCategory
    readonly property bool hasTopic: mode === ChannelDialog.CreateChannel
                                     || mode === ChannelDialog.EditChannel
    readonly property bool canSubmit: !sidebar.busy
                                      && (isDelete || sidebar.canSubmitName(nameField.text))

    function show(nextMode: int, id: string, name: string, topic: string) {
        mode = nextMode;
        itemId = id;
        nameField.text = name;
        topicField.text = topic;
        voiceChoice.checked = false;
        textChoice.checked = true;
        visible = true;
        if (isDelete)
            cancelButton.forceActiveFocus();
        else
            nameField.forceActiveFocus();
    }

    // A new channel or category: inside the category when one is named
    // (empty for the top level), at the slot (below 0 for the end).
    function showCreate(nextMode: int, category: string, name: string, slot: int) {
        categoryId = category;
        categoryName = name;
        slotIndex = slot;
        show(nextMode, "", "", "");
    }

    function submit() {
        if (!canSubmit)
            return;
        switch (mode) {
        case ChannelDialog.CreateChannel:
            sidebar.submitCreateChannel(nameField.text, topicField.text,
                                        voiceChoice.checked ? ChannelTreeModel.Voice : ChannelTreeModel.Text,
                                        categoryId, slotIndex);
            break;
        case ChannelDialog.CreateCategory:
            sidebar.submitCreateCategory(nameField.text, slotIndex);
            break;
        case ChannelDialog.EditChannel:
            sidebar.submitChannelUpdate(itemId, nameField.text, topicField.text);
            break;
        case ChannelDialog.EditCategory:
            sidebar.submitCategoryUpdate(itemId, nameField.text);
            break;
        case ChannelDialog.DeleteChannel:
            sidebar.submitChannelDelete(itemId);
            break;
        case ChannelDialog.DeleteCategory:
            sidebar.submitCategoryDelete(itemId);
            break;
        }
    }

    kicker: isCategory ? I18n.t("channelSidebar.modal.categoryKicker") : I18n.t("channelSidebar.modal.channelKicker")
    title: isDelete ? I18n.t("channelSidebar.modal.deleteTitle")
         : mode === ChannelDialog.CreateChannel ? I18n.t("channelSidebar.modal.createChannelTitle")
         : mode === ChannelDialog.CreateCategory ? I18n.t("channelSidebar.modal.createCategoryTitle")
         : I18n.t("common.settings")
    body: mode === ChannelDialog.CreateChannel
          ? (categoryName !== "" ? I18n.t("channelSidebar.modal.createChannelInCategoryBody", { "name": categoryName })
                                 : I18n.t("channelSidebar.modal.createChannelBody"))
          : mode === ChannelDialog.CreateCategory ? I18n.t("channelSidebar.modal.createCategoryBody")
          : mode === ChannelDialog.EditChannel ? I18n.t("channelSidebar.modal.editBodyChannel")
          : mode === ChannelDialog.EditCategory ? I18n.t("channelSidebar.modal.editBodyCategory")
          : mode === ChannelDialog.DeleteCategory ? I18n.t("channelSidebar.modal.deleteBodyCategory")
          : I18n.t("channelSidebar.modal.deleteBodyChannel")
    onDismissed: visible = false

    Connections {
        target: dialog.sidebar
        function onRequestFinished(request: int, succeeded: bool) {
            if (succeeded)
                dialog.visible = false;
        }
    }

    Text {
        visible: dialog.isDelete
        width: parent.width
        textFormat: Text.PlainText
        text: I18n.t("channelSidebar.modal.noUndo")
        color: Theme.warning
        font.pixelSize: Theme.fontBody
    }

    TextField {
        id: nameField
        visible: !dialog.isDelete
        width: parent.width
        placeholderText: dialog.isCategory ? I18n.t("channelSidebar.modal.categoryNamePlaceholder")
                                           : I18n.t("channelSidebar.modal.channelNamePlaceholder")
        Accessible.name: I18n.t("channelSidebar.modal.nameLabel")
        onAccepted: dialog.submit()
    }

    Row {
        visible: dialog.mode === ChannelDialog.CreateChannel
        spacing: Theme.spacing * 4
        Accessible.role: Accessible.Grouping
        Accessible.name: I18n.t("channelSidebar.modal.typeLabel")
        RadioButton {
            id: textChoice
            checked: true
            text: I18n.t("channelSidebar.modal.typeText")
            Accessible.name: text
        }
        RadioButton {
            id: voiceChoice
            text: I18n.t("channelSidebar.modal.typeVoice")
            Accessible.name: text
        }
    }

    TextField {
        id: topicField
        visible: dialog.hasTopic && !voiceChoice.checked
        width: parent.width
        placeholderText: I18n.t("channelSidebar.modal.topicPlaceholder")
        Accessible.name: I18n.t("channelSidebar.modal.topicLabel")
        // A longer paste is cut at the limit.
        onTextEdited: {
            const limited = dialog.sidebar.limitTopic(text);
            if (limited !== text)
                text = limited;
        }
        onAccepted: dialog.submit()
    }
    Text {
        visible: topicField.visible
        width: parent.width
        horizontalAlignment: Text.AlignRight
        textFormat: Text.PlainText
        text: dialog.sidebar.topicLength(topicField.text) + " / " + dialog.sidebar.topicLimit
        color: Theme.textSecondary
        font.pixelSize: Theme.fontCaption
    }

    Row {
        anchors.right: parent.right
        spacing: Theme.spacing * 2
        Button {
            id: cancelButton
            text: I18n.t("common.cancel")
            Accessible.name: text
            onClicked: dialog.visible = false
        }
        Button {
            enabled: dialog.canSubmit
            text: dialog.isDelete ? I18n.t("common.delete")
                : dialog.mode === ChannelDialog.EditChannel || dialog.mode === ChannelDialog.EditCategory
                  ? I18n.t("common.save") : I18n.t("common.create")
            Accessible.name: text
            onClicked: dialog.submit()
        }
    }
}
