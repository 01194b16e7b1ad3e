import QtQuick
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The open server's settings over the whole window: the tabs the user may
// open on the left, the chosen one beside them. The editors work on the
// server while the dialog shows and drop their drafts when it hides.
// Escape, the close button or a click beside the panel hides it.
FocusScope {
    id: dialog
    required property ServerSettings settings
    property int tab: ServerSettings.General
    readonly property var offered: settings.tabs
    // A tab taken away while the dialog shows gives way to the first one
    // left.
    readonly property int shownTab: offered.indexOf(tab) >= 0 ? tab : settings.initialTab

    function show() {
        tab = settings.initialTab;
        settings.open();
        visible = true;
        forceActiveFocus();
        closeButton.forceActiveFocus();
    }

    function hide() {
        visible = false;
    }

    function tabTitle(value: int): string {
        switch (value) {
        case ServerSettings.General:
            return I18n.t("serverSettings.nav.general");
        case ServerSettings.Permissions:
            return I18n.t("serverSettings.nav.permissions");
        case ServerSettings.Roles:
            return I18n.t("serverSettings.nav.roles");
        case ServerSettings.Emojis:
            return I18n.t("serverSettings.nav.emojis");
        case ServerSettings.Logs:
            return I18n.t("serverSettings.nav.moderation");
        case ServerSettings.Bans:
            return I18n.t("serverSettings.nav.bans");
        case ServerSettings.Invites:
            return I18n.t("serverSettings.nav.invites");
        }
        return "";
    }

    anchors.fill: parent
    visible: false
    focus: visible
    onVisibleChanged: {
        if (!visible)
            settings.close();
    }
    Keys.onEscapePressed: dialog.hide()
    // A saved name is the end of the settings.
    Connections {
        target: dialog.settings
        function onGeneralSaved() {
            dialog.hide();
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surfaceSunken
        opacity: 0.8
        Accessible.ignored: true

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onClicked: dialog.hide()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(dialog.width * 0.9, Theme.dialogWidth * 5 / 2)
        height: Math.min(dialog.height * 0.9, Theme.dialogWidth * 2)
        radius: Theme.radiusLarge
        color: Theme.surfaceRaised
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.t("serverSettings.modal.kicker")

        // Clicks on the panel stay on the panel.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }

        Column {
            id: nav
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing * 6
            width: Theme.sideColumnWidth - Theme.spacing * 6
            spacing: Theme.spacing

            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t("serverSettings.modal.kicker")
                color: Theme.accentLight
                font.pixelSize: Theme.fontCaption
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                bottomPadding: Theme.spacing * 4
                textFormat: Text.PlainText
                text: I18n.t("serverSettings.modal.body")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
            }
            Repeater {
                model: dialog.offered
                // qmllint disable unqualified
                delegate: Rectangle {
                    id: entry
                    required property int modelData
                    readonly property bool current: dialog.shownTab === modelData
                    width: nav.width
                    height: Theme.controlHeight
                    radius: Theme.radius
                    color: current ? Theme.accentSoft : entryArea.containsMouse ? Theme.surfaceHover : "transparent"
                    border.width: activeFocus ? Theme.focusRingWidth : 0
                    border.color: Theme.focusRing
                    activeFocusOnTab: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: dialog.tabTitle(modelData)
                    Accessible.selected: current
                    Accessible.onPressAction: dialog.tab = modelData
                    Keys.onReturnPressed: dialog.tab = modelData
                    Keys.onSpacePressed: dialog.tab = modelData

                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.spacing * 3
                        verticalAlignment: Text.AlignVCenter
                        textFormat: Text.PlainText
                        text: dialog.tabTitle(entry.modelData)
                        color: entry.current ? Theme.textPrimary : Theme.textBody
                        font.pixelSize: Theme.fontBody
                        font.weight: entry.current ? Font.DemiBold : Font.Normal
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: dialog.tab = entry.modelData
                    }
                }
                // qmllint enable unqualified
            }
        }

        Rectangle {
            id: closeButton
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.spacing * 4
            width: Theme.controlHeight
            height: width
            radius: Theme.radius
            color: closeArea.containsMouse ? Theme.surfaceHover : "transparent"
            border.width: activeFocus ? Theme.focusRingWidth : 0
            border.color: Theme.focusRing
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: I18n.t("serverSettings.modal.closeAria")
            Accessible.onPressAction: dialog.hide()
            Keys.onReturnPressed: dialog.hide()
            Keys.onSpacePressed: dialog.hide()

            Icon {
                anchors.centerIn: parent
                width: Theme.fontBody
                height: width
                name: "close"
                color: Theme.textPrimary
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: dialog.hide()
            }
            ThemedToolTip {
                visible: closeArea.containsMouse
                text: I18n.t("serverSettings.modal.closeAria")
            }
        }

        Item {
            id: page
            anchors.left: nav.right
            anchors.right: closeButton.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.leftMargin: Theme.spacing * 6
            anchors.topMargin: Theme.spacing * 6
            anchors.bottomMargin: Theme.spacing * 6
            anchors.rightMargin: Theme.spacing * 2

            RolesTab {
                anchors.fill: parent
                visible: dialog.shownTab === ServerSettings.Roles
                editor: dialog.settings.roles
            }
            PermissionsTab {
                anchors.fill: parent
                visible: dialog.shownTab === ServerSettings.Permissions
                editor: dialog.settings.overrides
            }
            GeneralTab {
                objectName: "generalTab"
                anchors.fill: parent
                visible: dialog.visible && dialog.shownTab === ServerSettings.General
                general: dialog.settings.general
            }
            InvitesTab {
                objectName: "invitesTab"
                anchors.fill: parent
                visible: dialog.visible && dialog.shownTab === ServerSettings.Invites
                invites: dialog.settings.invites
            }
            EmojisTab {
                objectName: "emojisTab"
                anchors.fill: parent
                visible: dialog.visible && dialog.shownTab === ServerSettings.Emojis
                emojis: dialog.settings.emojis
            }
        }
    }
}
