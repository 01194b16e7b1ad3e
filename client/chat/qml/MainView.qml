import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The signed-in workspace: three columns above the bottom rail.
Rectangle {
    id: view
    required property Workspace workspace
    color: Theme.surface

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
            Placeholder {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Friends
                kicker: I18n.t("social.inbox.kicker")
                title: I18n.t("social.inbox.title")
                body: view.workspace.inboxSummary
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
            Placeholder {
                anchors.fill: parent
                visible: view.workspace.region === Workspace.Friends
                kicker: I18n.t("social.inbox.kicker")
                title: view.workspace.inboxTitle
                body: I18n.t("social.inbox.noConversationsBody")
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
                // What the contact panel will offer once people can be
                // found and chosen here.
                Placeholder {
                    anchors.fill: parent
                    visible: view.workspace.region === Workspace.Friends
                    kicker: I18n.t("social.panel.toolsKicker")
                    title: I18n.t("social.panel.toolsTitle")
                    body: I18n.t("social.panel.toolsSubtitle")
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
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing * 3
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.controlHeight + Theme.spacing * 2
            height: width
            radius: Theme.radiusLarge
            color: Theme.surfaceRaised
            activeFocusOnTab: true
            border.width: activeFocus ? Theme.focusRingWidth : 0
            border.color: Theme.focusRing
            Accessible.role: Accessible.Button
            Accessible.name: I18n.t("notifications.center.aria")

            Icon {
                anchors.centerIn: parent
                width: Theme.fontTitle
                height: width
                name: "bell"
                color: Theme.textPrimary
            }
            Rectangle {
                visible: view.workspace.unreadNotificationCount > 0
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
                    text: view.workspace.unreadNotificationBadge
                    color: Theme.textOnAccent
                    font.pixelSize: Theme.fontCaption
                }
            }
        }

        ServerRail {
            anchors.left: notifications.right
            anchors.leftMargin: Theme.spacing * 4
            anchors.verticalCenter: parent.verticalCenter
            workspace: view.workspace
        }

        Row {
            id: userPanel
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing * 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing * 3

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.controlHeight
                height: width
                radius: width / 2
                color: Theme.accentSoft
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: view.workspace.userInitial
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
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
}
