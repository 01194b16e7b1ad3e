pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// One person's profile over the whole view while the profile card is open:
// name, status and badges, then the roles and the private note, the servers
// and the friends the user shares with them; and what the user can do
// about them (message, friendship, block). Closing waits for the note.
FocusScope {
    id: dialog
    required property ProfileCard card
    required property SocialStore social
    // The message button was pressed: the conversation opens.
    signal messageRequested

    objectName: "profileDialog"
    anchors.fill: parent
    visible: card.isOpen
    focus: visible
    Keys.onEscapePressed: dialog.card.close()
    onVisibleChanged: {
        if (visible) {
            tabs.currentIndex = 0;
            closeButton.forceActiveFocus();
        }
    }

    Relationship {
        id: relation
        social: dialog.social
        userId: dialog.card.isSelf || dialog.card.isBot ? "" : dialog.card.userId
    }

    component TabLabel: TabButton {
        id: tab
        width: implicitWidth
        Accessible.name: text
        contentItem: Text {
            textFormat: Text.PlainText
            text: tab.text
            color: tab.checked ? Theme.textPrimary : Theme.textBody
            font.pixelSize: Theme.fontSmall
            font.weight: tab.checked ? Font.DemiBold : Font.Normal
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: Theme.controlHeight
            radius: Theme.radius
            color: tab.checked ? Theme.accentSoft : tab.hovered ? Theme.surfaceHover : "transparent"
            border.width: tab.visualFocus ? Theme.focusRingWidth : 0
            border.color: Theme.focusRing
        }
    }

    component Line: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        color: Theme.textBody
        font.pixelSize: Theme.fontSmall
        wrapMode: Text.Wrap
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.backdrop
        Accessible.ignored: true

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onClicked: dialog.card.close()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(Theme.dialogWidth, dialog.width - Theme.spacing * 8)
        height: Math.min(dialog.height - Theme.spacing * 8, Theme.dialogWidth * 1.3)
        radius: Theme.radiusLarge
        color: Theme.surfaceRaised
        clip: true
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.card.loading ? I18n.t("profile.modal.loadingTitle") : dialog.card.name

        // Clicks on the panel stay on the panel.
        MouseArea {
            anchors.fill: parent
        }

        // The header, in the colour of the member's highest coloured role.
        Rectangle {
            id: banner
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Theme.controlHeight * 2
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: dialog.card.headerColour
                }
                GradientStop {
                    position: 0.48
                    color: Theme.bannerTop
                }
                GradientStop {
                    position: 1
                    color: Theme.bannerBottom
                }
            }
        }
        Button {
            id: closeButton
            objectName: "profileClose"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.spacing * 2
            text: "×"
            Accessible.name: I18n.t("profile.modal.closeAria")
            onClicked: dialog.card.close()
        }

        Column {
            id: identity
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: banner.bottom
            anchors.topMargin: -Theme.controlHeight
            anchors.leftMargin: Theme.spacing * 6
            anchors.rightMargin: Theme.spacing * 6
            spacing: Theme.spacing * 2

            PersonAvatar {
                size: Theme.controlHeight * 2
                imageUrl: dialog.card.avatarUrl
                initial: dialog.card.initial
                presenceColour: dialog.card.statusColour
                border.width: Theme.focusRingWidth * 2
                border.color: Theme.surfaceRaised
            }
            Row {
                width: parent.width
                spacing: Theme.spacing * 2
                Text {
                    id: nameText
                    width: Math.min(implicitWidth, parent.width - botBadge.width - parent.spacing)
                    textFormat: Text.PlainText
                    text: dialog.card.loading ? I18n.t("profile.modal.loadingTitle") : dialog.card.name
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontHeadline
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: botBadge
                    anchors.verticalCenter: nameText.verticalCenter
                    visible: dialog.card.isBot
                    width: visible ? botText.implicitWidth + Theme.spacing * 2 : 0
                    height: botText.implicitHeight + Theme.spacing
                    radius: Theme.radiusSmall
                    color: Theme.accent
                    Text {
                        id: botText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: I18n.t("common.botBadge")
                        color: Theme.textOnAccent
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.Bold
                    }
                }
            }
            Line {
                visible: dialog.card.username !== ""
                text: "@" + dialog.card.username
                color: Theme.textSecondary
            }
            Line {
                visible: dialog.card.nickname !== ""
                text: I18n.t("profile.modal.nicknameInServer", { "value": dialog.card.nickname })
            }
            // The status, then the friendship and the membership.
            Flow {
                width: parent.width
                spacing: Theme.spacing * 2
                Text {
                    textFormat: Text.PlainText
                    text: dialog.card.loading ? I18n.t("profile.modal.loadingBadges") : dialog.card.statusLabel
                    color: dialog.card.loading ? Theme.textSecondary : dialog.card.statusColour
                    font.pixelSize: Theme.fontSmall
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: dialog.card.badges
                    delegate: Text {
                        required property string modelData
                        textFormat: Text.PlainText
                        text: "· " + modelData
                        color: Theme.textBody
                        font.pixelSize: Theme.fontSmall
                    }
                }
            }
            // What the user can do about the person.
            Flow {
                width: parent.width
                spacing: Theme.spacing * 2
                visible: !dialog.card.loading && !dialog.card.isSelf && !dialog.card.isBot

                Button {
                    objectName: "profileMessage"
                    enabled: dialog.card.canMessage && !dialog.card.messaging
                    text: dialog.card.messaging ? I18n.t("profile.modal.messageOpening") : I18n.t("profile.modal.message")
                    Accessible.name: text
                    onClicked: {
                        dialog.card.message();
                        dialog.messageRequested();
                    }
                }
                Button {
                    objectName: "profileFriend"
                    visible: relation.state !== Relationship.Blocked && relation.state !== Relationship.BlockedBy
                    enabled: relation.busyAction === ""
                    text: {
                        switch (relation.state) {
                        case Relationship.Friend:
                            return relation.busyAction === "remove" ? I18n.t("social.actions.removingFriend") : I18n.t("social.actions.removeFriend");
                        case Relationship.Incoming:
                            return relation.busyAction === "accept" ? I18n.t("social.actions.accepting") : I18n.t("social.friendsCenter.acceptFriendship");
                        case Relationship.Outgoing:
                            return relation.busyAction === "cancel" ? I18n.t("social.actions.cancelling") : I18n.t("social.actions.cancelRequest");
                        default:
                            return relation.busyAction === "send" ? I18n.t("social.actions.sendingRequest") : I18n.t("social.actions.addFriend");
                        }
                    }
                    Accessible.name: text
                    onClicked: {
                        switch (relation.state) {
                        case Relationship.Friend:
                            dialog.social.removeFriendship(relation.userId);
                            break;
                        case Relationship.Incoming:
                            dialog.social.acceptRequest(relation.friendshipId);
                            break;
                        case Relationship.Outgoing:
                            dialog.social.cancelRequest(relation.friendshipId);
                            break;
                        default:
                            dialog.social.sendRequest(relation.userId);
                            break;
                        }
                    }
                }
                Button {
                    objectName: "profileBlock"
                    visible: relation.state !== Relationship.BlockedBy
                    enabled: relation.busyAction === ""
                    text: relation.state === Relationship.Blocked
                          ? (relation.busyAction === "unblock" ? I18n.t("social.actions.unblocking") : I18n.t("social.actions.unblock"))
                          : (relation.busyAction === "block" ? I18n.t("social.actions.blocking") : I18n.t("social.actions.block"))
                    Accessible.name: text
                    onClicked: {
                        if (relation.state === Relationship.Blocked)
                            dialog.social.unblock(relation.userId, dialog.card.name, SocialStore.Page);
                        else
                            dialog.social.block(relation.userId, dialog.card.name, SocialStore.Page);
                    }
                }
            }

            TabBar {
                id: tabs
                width: parent.width
                spacing: Theme.spacing
                background: Item {}
                TabLabel {
                    text: I18n.t("profile.tab.info")
                }
                TabLabel {
                    text: dialog.card.isSelf ? I18n.t("profile.tab.servers") : I18n.t("profile.tab.mutualServers")
                }
                TabLabel {
                    text: dialog.card.isSelf ? I18n.t("profile.tab.friends") : I18n.t("profile.tab.mutualFriends")
                }
            }
        }

        StackLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: identity.bottom
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing * 6
            anchors.topMargin: Theme.spacing * 3
            currentIndex: tabs.currentIndex

            // The roles in the server, then the note.
            Column {
                spacing: Theme.spacing * 2

                Line {
                    visible: dialog.card.roles.length > 0
                    text: I18n.t("profile.section.serverRoles")
                    color: Theme.textSecondary
                    font.weight: Font.DemiBold
                }
                Flow {
                    width: parent.width
                    spacing: Theme.spacing
                    visible: dialog.card.roles.length > 0
                    Repeater {
                        model: dialog.card.roles
                        delegate: Rectangle {
                            id: role
                            required property var modelData
                            width: roleName.implicitWidth + Theme.spacing * 4
                            height: roleName.implicitHeight + Theme.spacing * 2
                            radius: height / 2
                            color: Theme.surface
                            border.width: Theme.borderWidth
                            border.color: role.modelData.colour !== "" ? role.modelData.colour : Theme.border
                            Text {
                                id: roleName
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: role.modelData.name
                                color: role.modelData.colour !== "" ? role.modelData.colour : Theme.textBody
                                font.pixelSize: Theme.fontCaption
                            }
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: noteTitle.implicitHeight
                    visible: !dialog.card.isSelf
                    Text {
                        id: noteTitle
                        anchors.left: parent.left
                        textFormat: Text.PlainText
                        text: I18n.t("profile.section.note")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSmall
                        font.weight: Font.DemiBold
                    }
                    Text {
                        anchors.right: parent.right
                        textFormat: Text.PlainText
                        text: dialog.card.noteSaving ? I18n.t("profile.section.noteSaving")
                                                     : I18n.formatNumber(dialog.card.noteLength) + " / " + I18n.formatNumber(dialog.card.noteMaxLength)
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                    }
                }
                TextArea {
                    id: note
                    objectName: "profileNote"
                    visible: !dialog.card.isSelf
                    width: parent.width
                    height: Theme.controlHeight * 2.5
                    enabled: !dialog.card.noteLoading
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontSmall
                    placeholderText: dialog.card.noteLoading ? I18n.t("profile.section.noteLoading") : I18n.t("profile.section.notePlaceholder")
                    // The card keeps the note within its limit; the area
                    // follows it.
                    text: dialog.card.note
                    Accessible.name: I18n.t("profile.section.note")
                    onTextChanged: {
                        if (text !== dialog.card.note)
                            dialog.card.editNote(text);
                    }
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            dialog.card.saveNote();
                    }
                    background: Rectangle {
                        radius: Theme.radius
                        color: Theme.surface
                        border.width: note.activeFocus ? Theme.focusRingWidth : Theme.borderWidth
                        border.color: note.activeFocus ? Theme.focusRing : Theme.border
                    }
                }
                Line {
                    visible: !dialog.card.isSelf
                    text: I18n.t("profile.section.noteVisibleOnlyToYou")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontCaption
                }
            }

            // The servers shared with the person (the user's own for oneself).
            Item {
            ListView {
                id: servers
                anchors.fill: parent
                clip: true
                spacing: Theme.spacing
                model: dialog.card.mutualServers
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: dialog.card.isSelf ? I18n.t("profile.tab.servers") : I18n.t("profile.tab.mutualServers")
                delegate: Item {
                    id: server
                    required property var modelData
                    width: ListView.view.width
                    height: Theme.controlHeight + Theme.spacing
                    Accessible.role: Accessible.ListItem
                    Accessible.name: server.modelData.name
                    PersonAvatar {
                        id: serverIcon
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        radius: Theme.radius
                        imageUrl: server.modelData.iconUrl
                        initial: server.modelData.initial
                    }
                    Column {
                        anchors.left: serverIcon.right
                        anchors.right: parent.right
                        anchors.leftMargin: Theme.spacing * 3
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: server.modelData.name
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontBody
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: I18n.t("common.membersCount", { "count": server.modelData.memberCount })
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                    }
                }
            }
            Placeholder {
                anchors.fill: parent
                visible: servers.count === 0
                body: dialog.card.loading ? I18n.t("profile.section.serversLoading")
                                          : dialog.card.isSelf ? I18n.t("profile.section.serversEmptySelf")
                                                               : I18n.t("profile.section.serversEmptyOther")
            }
            }

            // The friends shared with the person (the user's own for oneself).
            Item {
            ListView {
                id: friends
                anchors.fill: parent
                clip: true
                spacing: Theme.spacing
                model: dialog.card.mutualFriends
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: dialog.card.isSelf ? I18n.t("profile.tab.friends") : I18n.t("profile.tab.mutualFriends")
                delegate: AbstractButton {
                    id: person
                    required property var modelData
                    width: ListView.view.width
                    height: Theme.controlHeight + Theme.spacing
                    Accessible.role: Accessible.Button
                    Accessible.name: person.modelData.name
                    onClicked: dialog.card.openProfile(person.modelData.userId, dialog.card.serverId)
                    background: Rectangle {
                        radius: Theme.radius
                        color: person.hovered ? Theme.surfaceHover : "transparent"
                        border.width: person.visualFocus ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                    }
                    Item {
                        anchors.fill: parent
                        PersonAvatar {
                            id: friendAvatar
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            imageUrl: person.modelData.avatarUrl
                            initial: person.modelData.initial
                        }
                        Column {
                            anchors.left: friendAvatar.right
                            anchors.right: parent.right
                            anchors.leftMargin: Theme.spacing * 3
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: person.modelData.name
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontBody
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: "@" + person.modelData.username
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontCaption
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
            Placeholder {
                anchors.fill: parent
                visible: friends.count === 0
                body: dialog.card.loading ? I18n.t("profile.section.friendsLoading")
                                          : dialog.card.isSelf ? I18n.t("profile.section.friendsEmptySelf")
                                                               : I18n.t("profile.section.friendsEmptyOther")
            }
            }
        }
    }
}
