import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// Deleting or leaving the open server. Deleting asks for the server's name,
// typed exactly; the dialog stays open after a failure.
SidebarDialog {
    id: dialog
    required property ChannelSidebar sidebar
    property string serverId
    property string serverName
    property bool deleting: false

    readonly property bool canConfirm: !sidebar.busy
                                       && (!deleting || sidebar.deleteConfirmationMatches(serverId, nameField.text))

    // Asked for from the rail rather than the server's own sidebar.
    property bool fromRail: false

    function show(id: string, name: string, deleteIt: bool, rail: bool) {
        fromRail = rail === true;
        serverId = id;
        serverName = name;
        deleting = deleteIt;
        nameField.text = "";
        visible = true;
        if (deleting)
            nameField.forceActiveFocus();
        else
            cancelButton.forceActiveFocus();
    }

    function confirm() {
        if (!canConfirm)
            return;
        if (deleting)
            sidebar.submitServerDelete(serverId, nameField.text, fromRail);
        else
            sidebar.submitServerLeave(serverId, fromRail);
    }

    kicker: I18n.t("serverManage.kicker")
    title: (deleting ? I18n.t("serverManage.title.delete") : I18n.t("serverManage.title.leave"))
    body: (deleting ? I18n.t("serverManage.body.delete") : I18n.t("serverManage.body.leave"))
    onDismissed: visible = false

    Connections {
        target: dialog.sidebar
        function onRequestFinished(request: int, succeeded: bool) {
            if (succeeded)
                dialog.visible = false;
        }
    }

    Text {
        width: parent.width
        textFormat: Text.PlainText
        text: (dialog.deleting ? I18n.t("serverManage.detail.delete") : I18n.t("serverManage.detail.leave"))
        color: Theme.warning
        font.pixelSize: Theme.fontBody
        wrapMode: Text.Wrap
    }
    Text {
        visible: dialog.deleting
        width: parent.width
        textFormat: Text.PlainText
        text: I18n.t("serverManage.confirmHint", { "name": dialog.serverName })
        color: Theme.textBody
        font.pixelSize: Theme.fontSmall
        wrapMode: Text.Wrap
    }
    TextField {
        id: nameField
        visible: dialog.deleting
        width: parent.width
        Accessible.name: I18n.t("serverManage.confirmLabel")
        onAccepted: dialog.confirm()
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
            enabled: dialog.canConfirm
            text: (dialog.deleting ? I18n.t("serverManage.action.delete") : I18n.t("serverManage.action.leave"))
            Accessible.name: text
            onClicked: dialog.confirm()
        }
    }
}
