import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The signed-in workspace: three columns above the bottom rail.
Rectangle {
    id: view
    required property Workspace workspace
    // The home workspace's centre shows the friends overview instead of
    // the conversation (nothing selected shows it too).
    property bool friendsOverview: false
    color: Theme.surface

    Connections {
        target: view.workspace.conversation
        // Opening a conversation (or a first message to someone) ends the
        // overview.
        function onConversationChanged() {
            if (!view.workspace.conversation.isEmpty)
                view.friendsOverview = false;
        }
    }

    LoadingPanel {
        anchors.fill: parent
        visible: view.workspace.loading
        z: 1
    }

    Item {
        id: columns
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: rail.top
        visible: !view.workspace.loading

        Rectangle {
            id: left
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: Theme.sideColumnWidth
            color: Theme.surfaceRaised

            Placeholder {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Empty
                mark: "NS"
                title: I18n.t("app.page.memberPlaceholder.title")
                body: I18n.t("app.page.memberPlaceholder.body")
            }
            Placeholder {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Server
                title: I18n.t("members.placeholder.title")
                body: I18n.t("members.placeholder.body")
            }
            InboxColumn {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Friends
                workspace: view.workspace
                overview: view.friendsOverview || view.workspace.conversation.isEmpty
                onOverviewRequested: view.friendsOverview = true
                onConversationChosen: view.friendsOverview = false
            }
        }

        Item {
            id: centre
            anchors.left: left.right
            anchors.right: right.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            Placeholder {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Empty
                kicker: I18n.t("empty.kicker")
                mark: "+"
                title: I18n.t("empty.title")
                body: I18n.t("empty.body")

                Button {
                    id: addServer
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: I18n.t("empty.addServer")
                    Accessible.name: text
                    Accessible.onPressAction: addServer.clicked()
                    onClicked: view.workspace.addServer.show(AddServerDialog.Create)
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: addServer.text
                        color: Theme.textOnAccent
                        font.pixelSize: Theme.fontBody
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitHeight: Theme.controlHeight
                        implicitWidth: Theme.controlHeight * 4
                        radius: Theme.radius
                        color: addServer.down ? Theme.accentLight : Theme.accent
                        border.width: addServer.activeFocus ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                    }
                }
            }
            ConversationView {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Friends && !view.friendsOverview
                         && !view.workspace.conversation.isEmpty
                workspace: view.workspace
                onAddPeopleRequested: groupPicker.show(view.workspace.conversation.conversationId,
                                                       !view.workspace.conversation.isGroup,
                                                       view.workspace.conversation.groupName)
                onRenameRequested: renameDialog.show(view.workspace.conversation.conversationId,
                                                     view.workspace.conversation.groupName)
            }
            FriendsPanel {
                id: friendsPanel
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Friends
                         && (view.friendsOverview || view.workspace.conversation.isEmpty)
                workspace: view.workspace
                nothingSelected: view.workspace.conversation.isEmpty
                onCreateGroupRequested: groupPicker.show("", false, "")
                onConversationRequested: view.friendsOverview = false
            }
            ChatView {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Server && view.workspace.channelContent === Workspace.Chat
                workspace: view.workspace
            }
            Placeholder {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Server && view.workspace.channelContent === Workspace.VoiceRoom
                markIcon: "speaker"
                kicker: I18n.t("voice.view.kicker")
                title: view.workspace.activeChannelName
                body: I18n.t("voice.view.idleChip")
            }
            Placeholder {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Server && view.workspace.channelContent === Workspace.Waiting
                kicker: I18n.t("app.page.channelContent.readyKicker")
                title: I18n.t("app.page.channelContent.waitingTitle")
                body: I18n.t("app.page.channelContent.waitingBody")
            }
        }

        Item {
            id: right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: Theme.sideColumnWidth

            ChannelList {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Server
                workspace: view.workspace
                channelDialog: channelDialog
                exitDialog: exitDialog
                overridesDialog: overridesDialog
                settingsDialog: settingsDialog
            }
            Rectangle {
                anchors.fill: parent
                visible: view.workspace.region !== Workspace.Server
                color: Theme.surfaceRaised
                Placeholder {
                    anchors.fill: parent
                    visible: view.workspace.region === Workspace.Empty
                    kicker: I18n.t("app.page.channelPlaceholder.kicker")
                    title: I18n.t("app.page.channelPlaceholder.title")
                    body: I18n.t("app.page.channelPlaceholder.body")
                }
                ContactPanel {
                    anchors.fill: parent
                    visible: view.workspace.region === Workspace.Friends
                    workspace: view.workspace
                    onCreateGroupRequested: groupPicker.show("", false, "")
                    onRequestsRequested: tab => {
                        friendsPanel.currentTab = tab;
                        view.friendsOverview = true;
                    }
                }
            }
        }
    }

    Rectangle {
        id: rail
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Theme.railHeight
        color: Theme.surfaceSunken
        visible: !view.workspace.loading

        Rectangle {
            id: notifications
            objectName: "notificationLauncher"
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing * 3
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.controlHeight + Theme.spacing * 2
            height: width
            radius: Theme.radiusLarge
            color: launcherArea.containsMouse ? Theme.surfaceHover : Theme.surfaceRaised
            activeFocusOnTab: true
            border.width: activeFocus ? Theme.focusRingWidth : 0
            border.color: Theme.focusRing
            Accessible.role: Accessible.Button
            Accessible.name: view.workspace.notificationCenter.launcherLabel
            Accessible.onPressAction: view.workspace.notificationCenter.toggle()
            Keys.onReturnPressed: view.workspace.notificationCenter.toggle()
            Keys.onSpacePressed: view.workspace.notificationCenter.toggle()

            Icon {
                anchors.centerIn: parent
                width: Theme.fontTitle
                height: width
                name: view.workspace.notificationCenter.hasUnread ? "bell-unread" : "bell"
                color: Theme.textPrimary
            }
            Rectangle {
                objectName: "notificationBadge"
                visible: view.workspace.notificationCenter.launcherBadge !== ""
                anchors.right: parent.right
                anchors.top: parent.top
                width: Math.max(height, badge.implicitWidth + Theme.spacing * 2)
                height: Theme.fontCaption + Theme.spacing * 2
                radius: height / 2
                color: Theme.danger
                Text {
                    id: badge
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: view.workspace.notificationCenter.launcherBadge
                    color: Theme.textOnAccent
                    font.pixelSize: Theme.fontCaption
                }
            }
            MouseArea {
                id: launcherArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: view.workspace.notificationCenter.toggle()
            }
            ThemedToolTip {
                visible: launcherArea.containsMouse
                text: view.workspace.notificationCenter.launcherLabel
            }
        }

        ServerRail {
            anchors.left: notifications.right
            anchors.leftMargin: Theme.spacing * 4
            anchors.verticalCenter: parent.verticalCenter
            workspace: view.workspace
            settingsDialog: settingsDialog
            exitDialog: exitDialog
        }

        Row {
            id: userPanel
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing * 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing * 3

            // The avatar opens the user's own profile.
            AbstractButton {
                id: ownAvatar
                objectName: "ownAvatar"
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.controlHeight
                height: width
                Accessible.role: Accessible.Button
                Accessible.name: view.workspace.userName
                onClicked: view.workspace.openOwnProfile()
                background: Rectangle {
                    radius: width / 2
                    color: Theme.accentSoft
                    border.width: ownAvatar.visualFocus ? Theme.focusRingWidth : 0
                    border.color: Theme.focusRing
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: view.workspace.userInitial
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Theme.sideColumnWidth / 2)
                textFormat: Text.PlainText
                text: view.workspace.userName
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                elide: Text.ElideRight
            }
            PresenceButton {
                anchors.verticalCenter: parent.verticalCenter
                presence: view.workspace.presence
            }
            LatencyBars {
                anchors.verticalCenter: parent.verticalCenter
                latency: view.workspace.latency
            }
        }
    }

    // Above everything else in the view.
    ChannelDialog {
        id: channelDialog
        z: 10
        sidebar: view.workspace.sidebar
    }
    QuickOverrideDialog {
        id: overridesDialog
        z: 10
        editor: view.workspace.quickOverrides
    }
    ServerSettingsDialog {
        id: settingsDialog
        z: 10
        settings: view.workspace.settings
    }
    ServerExitDialog {
        id: exitDialog
        z: 10
        sidebar: view.workspace.sidebar
    }
    GroupPickerDialog {
        id: groupPicker
        z: 10
        conversations: view.workspace.conversations
        chat: view.workspace.conversation
    }
    RenameGroupDialog {
        id: renameDialog
        z: 10
        conversations: view.workspace.conversations
        chat: view.workspace.conversation
    }
    NotificationCenterDialog {
        center: view.workspace.notificationCenter
    }

    AddServerDialogView {
        dialog: view.workspace.addServer
    }

    InviteDialogView {
        dialog: view.workspace.invites
    }

    ProfileDialog {
        z: 11
        card: view.workspace.profile
        social: view.workspace.social
        onMessageRequested: view.friendsOverview = false
    }
}
