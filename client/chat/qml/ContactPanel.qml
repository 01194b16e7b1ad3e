pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The home workspace's right column: the person of the shown direct
// conversation (or the members of a group), the group chat shortcut, the
// requests waiting either way and what keeps the user safe.
Rectangle {
    id: panel
    required property Workspace workspace
    readonly property ConversationChat chat: workspace.conversation
    readonly property SocialStore social: workspace.social
    readonly property var contact: chat.contact
    readonly property bool hasContact: (contact.userId ?? "") !== ""
    signal createGroupRequested
    // One of the friends overview's tabs (FriendsPanel).
    signal requestsRequested(int tab)

    color: Theme.surfaceRaised

    Relationship {
        id: relation
        social: panel.social
        userId: panel.contact.userId ?? ""
    }

    component Card: Rectangle {
        default property alias content: cardColumn.data
        width: parent ? parent.width : 0
        height: cardColumn.implicitHeight + Theme.spacing * 6
        radius: Theme.radius
        color: Theme.surface
        Column {
            id: cardColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.spacing * 3
            spacing: Theme.spacing * 2
        }
    }

    component Chip: Rectangle {
        id: chip
        property string text
        property color tint: Theme.accentLight
        visible: text !== ""
        width: Math.min(chipText.implicitWidth + Theme.spacing * 4, parent ? parent.width : chipText.implicitWidth)
        height: chipText.implicitHeight + Theme.spacing * 2
        radius: height / 2
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border
        Text {
            id: chipText
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing * 2
            anchors.rightMargin: Theme.spacing * 2
            textFormat: Text.PlainText
            text: chip.text
            color: chip.tint
            font.pixelSize: Theme.fontCaption
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    component WrappedText: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        color: Theme.textBody
        font.pixelSize: Theme.fontSmall
        wrapMode: Text.Wrap
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + Theme.spacing * 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            Accessible.name: I18n.t("social.conversationPanel.title")
        }

        Column {
            id: content
            x: Theme.spacing * 3
            y: Theme.spacing * 4
            width: parent.width - Theme.spacing * 6
            spacing: Theme.spacing * 4

            SectionHeading {
                width: parent.width
                kicker: I18n.t("social.conversationPanel.kicker")
                title: I18n.t("social.conversationPanel.title")
                subtitle: I18n.t("social.conversationPanel.subtitle")
            }

            // The person of a direct conversation or of a first message.
            Card {
                objectName: "selectedPerson"
                visible: panel.hasContact

                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: I18n.t("social.conversationPanel.selectedKicker")
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.DemiBold
                    font.capitalization: Font.AllUppercase
                }
                AbstractButton {
                    id: person
                    width: parent.width
                    height: Theme.controlHeight + Theme.spacing * 2
                    Accessible.role: Accessible.Button
                    Accessible.name: (panel.contact.name ?? "") + ", " + (panel.contact.presenceLabel ?? "")
                    onClicked: panel.workspace.profile.openProfile(panel.contact.userId ?? "", "")
                    background: Rectangle {
                        color: "transparent"
                        radius: Theme.radius
                        border.width: person.visualFocus ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                    }
                    Item {
                        anchors.fill: parent
                        PersonAvatar {
                            id: personAvatar
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            imageUrl: panel.contact.avatarUrl ?? ""
                            initial: panel.contact.initial ?? ""
                            presenceColour: panel.contact.presenceColour ?? ""
                        }
                        Column {
                            anchors.left: personAvatar.right
                            anchors.right: parent.right
                            anchors.leftMargin: Theme.spacing * 2
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: panel.contact.name ?? ""
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontBody
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: "@" + (panel.contact.username ?? "")
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontSmall
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: panel.contact.presenceLabel ?? ""
                    color: panel.contact.presenceColour ?? Theme.textBody
                    font.pixelSize: Theme.fontSmall
                }
                Chip {
                    objectName: "relationChip"
                    text: {
                        switch (relation.state) {
                        case Relationship.Friend:
                            return panel.contact.friendSinceText ?? "";
                        case Relationship.Incoming:
                            return I18n.t("social.friendsCenter.incomingRequestChip");
                        case Relationship.Outgoing:
                            return I18n.t("social.friendsCenter.requestSentChip");
                        case Relationship.Blocked:
                            return I18n.t("social.state.blocked");
                        case Relationship.BlockedBy:
                            return I18n.t("social.friendsCenter.blockedByUserChip");
                        default:
                            return I18n.t("social.friendsCenter.notFriendChip");
                        }
                    }
                    tint: relation.state === Relationship.Blocked || relation.state === Relationship.BlockedBy
                          ? Theme.danger : Theme.accentLight
                }

                SectionHeading {
                    width: parent.width
                    small: true
                    title: I18n.t("social.conversationPanel.sharedServersTitle")
                    subtitle: (panel.contact.sharedServerCount ?? 0) > 0
                              ? panel.contact.sharedServerLabel
                              : relation.state === Relationship.Friend ? I18n.t("social.conversationPanel.noSharedServerFriend")
                                                                       : I18n.t("social.conversationPanel.noSharedServerUser")
                }

                Flow {
                    width: parent.width
                    spacing: Theme.spacing * 2

                    Button {
                        objectName: "contactAddFriend"
                        visible: relation.state === Relationship.None
                        enabled: relation.busyAction === ""
                        text: relation.busyAction === "send" ? I18n.t("social.actions.sendingRequest") : I18n.t("social.actions.addFriend")
                        Accessible.name: text
                        onClicked: panel.social.sendRequest(relation.userId)
                    }
                    Button {
                        objectName: "contactAccept"
                        visible: relation.state === Relationship.Incoming
                        enabled: relation.busyAction === ""
                        text: relation.busyAction === "accept" ? I18n.t("social.actions.accepting") : I18n.t("social.friendsCenter.acceptFriendship")
                        Accessible.name: text
                        onClicked: panel.social.acceptRequest(relation.friendshipId)
                    }
                    Button {
                        visible: relation.state === Relationship.Incoming
                        enabled: relation.busyAction === ""
                        text: relation.busyAction === "reject" ? I18n.t("social.actions.rejecting") : I18n.t("social.actions.reject")
                        Accessible.name: text
                        onClicked: panel.social.rejectRequest(relation.friendshipId)
                    }
                    Button {
                        visible: relation.state === Relationship.Outgoing
                        enabled: relation.busyAction === ""
                        text: relation.busyAction === "cancel" ? I18n.t("social.actions.cancelling") : I18n.t("social.actions.cancelRequest")
                        Accessible.name: text
                        onClicked: panel.social.cancelRequest(relation.friendshipId)
                    }
                    Button {
                        objectName: "contactRemoveFriend"
                        visible: relation.state === Relationship.Friend
                        enabled: relation.busyAction === ""
                        text: relation.busyAction === "remove" ? I18n.t("social.actions.removingFriend") : I18n.t("social.actions.removeFriend")
                        Accessible.name: text
                        onClicked: panel.social.removeFriendship(relation.userId)
                    }
                    Button {
                        objectName: "contactBlock"
                        visible: relation.state !== Relationship.BlockedBy
                        enabled: relation.busyAction === ""
                        text: relation.state === Relationship.Blocked
                              ? (relation.busyAction === "unblock" ? I18n.t("social.actions.unblocking") : I18n.t("social.actions.unblock"))
                              : (relation.busyAction === "block" ? I18n.t("social.actions.blocking") : I18n.t("social.actions.block"))
                        Accessible.name: text
                        onClicked: {
                            if (relation.state === Relationship.Blocked)
                                panel.social.unblock(relation.userId, panel.contact.name ?? "", SocialStore.Page);
                            else
                                panel.social.block(relation.userId, panel.contact.name ?? "", SocialStore.Page);
                        }
                    }
                }
            }

            // The people of a group.
            Card {
                visible: panel.chat.isGroup
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: I18n.t("common.membersCount", { "count": panel.chat.memberCount })
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.DemiBold
                    font.capitalization: Font.AllUppercase
                }
                Repeater {
                    model: panel.chat.isGroup ? panel.chat.members : []
                    delegate: AbstractButton {
                        id: member
                        required property var modelData
                        width: parent.width
                        height: Theme.controlHeight
                        Accessible.role: Accessible.Button
                        Accessible.name: member.modelData.label
                        onClicked: panel.workspace.profile.openProfile(member.modelData.userId, "")
                        background: Rectangle {
                            color: member.hovered ? Theme.surfaceHover : "transparent"
                            radius: Theme.radius
                            border.width: member.visualFocus ? Theme.focusRingWidth : 0
                            border.color: Theme.focusRing
                        }
                        Item {
                            anchors.fill: parent
                            PersonAvatar {
                                id: memberAvatar
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                size: Theme.controlHeight - Theme.spacing * 2
                                imageUrl: member.modelData.avatarUrl
                                initial: member.modelData.initial
                                presenceColour: member.modelData.presenceColour
                            }
                            Text {
                                anchors.left: memberAvatar.right
                                anchors.right: parent.right
                                anchors.leftMargin: Theme.spacing * 2
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: member.modelData.label
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontSmall
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Card {
                SectionHeading {
                    width: parent.width
                    small: true
                    kicker: I18n.t("social.conversationPanel.quickActionKicker")
                    title: I18n.t("social.conversationPanel.newGroupTitle")
                    subtitle: I18n.t("social.conversationPanel.newGroupBody")
                }
                Button {
                    objectName: "contactCreateGroup"
                    text: I18n.t("social.actions.createGroup")
                    Accessible.name: text
                    onClicked: panel.createGroupRequested()
                }
            }

            // The requests either way, each opening its tab.
            Card {
                Repeater {
                    model: [
                        { "tab": 1, "kicker": I18n.t("social.conversationPanel.incomingKicker"),
                          "count": I18n.t("social.conversationPanel.incomingCount", { "count": panel.social.incomingCount }) },
                        { "tab": 2, "kicker": I18n.t("social.conversationPanel.outgoingKicker"),
                          "count": I18n.t("social.conversationPanel.outgoingCount", { "count": panel.social.outgoingCount }) }
                    ]
                    delegate: AbstractButton {
                        id: requests
                        required property var modelData
                        width: parent.width
                        height: Theme.fontCaption + Theme.fontBody + Theme.spacing * 4
                        Accessible.role: Accessible.Button
                        Accessible.name: requests.modelData.kicker + ": " + requests.modelData.count
                        onClicked: panel.requestsRequested(requests.modelData.tab)
                        background: Rectangle {
                            color: requests.hovered ? Theme.surfaceHover : "transparent"
                            radius: Theme.radius
                            border.width: requests.visualFocus ? Theme.focusRingWidth : 0
                            border.color: Theme.focusRing
                        }
                        contentItem: SectionHeading {
                            small: true
                            kicker: requests.modelData.kicker
                            title: requests.modelData.count
                        }
                    }
                }
            }

            Card {
                SectionHeading {
                    width: parent.width
                    small: true
                    kicker: I18n.t("social.conversationPanel.safetyKicker")
                    title: I18n.t("social.conversationPanel.safetyTitle")
                }
                WrappedText {
                    text: I18n.t("social.conversationPanel.safetyPrivacyLabel")
                    color: Theme.textPrimary
                    font.weight: Font.DemiBold
                }
                WrappedText {
                    text: I18n.t("social.conversationPanel.safetyPrivacyBody")
                }
                WrappedText {
                    text: I18n.t("social.conversationPanel.safetyModerationLabel")
                    color: Theme.textPrimary
                    font.weight: Font.DemiBold
                }
                WrappedText {
                    text: I18n.t("social.conversationPanel.safetyModerationBody")
                }
            }
        }
    }
}
