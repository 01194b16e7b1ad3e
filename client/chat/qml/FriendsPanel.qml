pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The friends overview: friends with their presence, the requests both
// ways, the people the user blocked and the user search, one tab each,
// with the group chat button above them.
Rectangle {
    id: panel
    required property Workspace workspace
    readonly property SocialStore social: workspace.social
    readonly property ConversationStore conversations: workspace.conversations
    // Nothing is selected: the panel says so above the tabs.
    property bool nothingSelected: false
    // The tab shown: Friends, Incoming, Outgoing, Blocked or Search.
    property alias currentTab: tabs.currentIndex
    readonly property int friendsTab: 0
    readonly property int incomingTab: 1
    readonly property int outgoingTab: 2
    readonly property int blockedTab: 3
    readonly property int searchTab: 4
    signal createGroupRequested
    // A person's conversation was asked for: the centre shows it.
    signal conversationRequested

    color: Theme.surface

    function openProfile(userId: string) {
        panel.workspace.profile.openProfile(userId, "");
    }

    function message(userId: string) {
        panel.conversations.openDirectMessageWith(userId);
        panel.conversationRequested();
    }

    component TabLabel: TabButton {
        id: tab
        property int count: -1
        objectName: "friendsTab:" + TabBar.index
        text: count >= 0 ? label + " " + I18n.formatNumber(count) : label
        property string label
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
            color: tab.checked ? Theme.accentSoft : tab.hovered ? Theme.surfaceHover : "transparent"
            radius: Theme.radius
            border.width: tab.visualFocus ? Theme.focusRingWidth : 0
            border.color: Theme.focusRing
        }
    }

    // A button of a person's row: off while any flow runs for the person,
    // saying so while its own runs.
    component RowButton: Button {
        implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, Theme.controlHeight)
        property string label
        property string busyText
        // The flow running for the person ("" for none) and this button's.
        property string busyAction
        property string flow
        enabled: busyAction === ""
        text: flow !== "" && busyAction === flow ? busyText : label
        Accessible.name: text
        font.pixelSize: Theme.fontSmall
    }

    // A list of people, or what it would hold when it is empty.
    component PeopleList: Item {
        id: people
        property alias model: list.model
        property alias delegate: list.delegate
        property alias listName: list.objectName
        property string title
        property string emptyTitle
        property string emptyBody

        ListView {
            id: list
            anchors.fill: parent
            clip: true
            spacing: Theme.spacing
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: people.title
            ScrollBar.vertical: ScrollBar {
                Accessible.name: people.title
            }
        }
        Placeholder {
            anchors.fill: parent
            visible: list.count === 0
            title: people.emptyTitle
            body: people.emptyBody
        }
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.spacing * 6
        spacing: Theme.spacing * 4

        // Nothing selected yet: what the centre is for.
        Rectangle {
            objectName: "conversationEmptyPanel"
            width: parent.width
            visible: panel.nothingSelected
            height: visible ? emptyNote.implicitHeight + Theme.spacing * 8 : 0
            radius: Theme.radiusLarge
            color: Theme.surfaceRaised

            Column {
                id: emptyNote
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: Theme.spacing * 4
                spacing: Theme.spacing * 3
                SectionHeading {
                    width: parent.width
                    kicker: I18n.t("social.conversationCenter.kicker")
                    title: I18n.t("social.conversationCenter.title")
                    subtitle: I18n.t("social.conversationCenter.subtitle")
                }
                SectionHeading {
                    width: parent.width
                    small: true
                    kicker: I18n.t("social.conversationCenter.emptyKicker")
                    title: I18n.t("social.conversationCenter.emptyTitle")
                    subtitle: I18n.t("social.conversationCenter.emptyBody")
                }
            }
        }

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, createGroup.height)

            SectionHeading {
                id: heading
                anchors.left: parent.left
                anchors.right: createGroup.left
                anchors.rightMargin: Theme.spacing * 4
                kicker: I18n.t("social.friendsSidebar.kicker")
                title: I18n.t("social.friendsSidebar.title")
                subtitle: panel.social.friendCount > 0
                          ? I18n.t("social.friendsSidebar.subtitle", { "count": panel.social.friendCount, "onlineCount": panel.social.onlineFriendCount })
                          : I18n.t("social.friendsSidebar.emptySubtitle")
            }
            Button {
                id: createGroup
                objectName: "createGroup"
                anchors.right: parent.right
                anchors.top: parent.top
                text: I18n.t("social.actions.createGroup")
                Accessible.name: text
                onClicked: panel.createGroupRequested()
            }
        }

        TabBar {
            id: tabs
            objectName: "friendsTabs"
            width: parent.width
            spacing: Theme.spacing
            background: Item {}

            TabLabel {
                label: I18n.t("social.friendsSidebar.kicker")
                count: panel.social.friendCount
            }
            TabLabel {
                label: I18n.t("social.panel.incomingKicker")
                count: panel.social.incomingCount
            }
            TabLabel {
                label: I18n.t("social.panel.outgoingKicker")
                count: panel.social.outgoingCount
            }
            TabLabel {
                label: I18n.t("social.state.blocked")
                count: panel.social.blockedCount
            }
            TabLabel {
                label: I18n.t("social.panel.findUserKicker")
            }
        }
    }

    StackLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing * 6
        anchors.topMargin: Theme.spacing * 3
        currentIndex: tabs.currentIndex

        // Friends, by presence and name.
        PeopleList {
            listName: "friendsList"
            model: panel.social.friends
            title: I18n.t("social.friendsSidebar.title")
            emptyTitle: I18n.t("social.friendsSidebar.noFriendsTitle")
            emptyBody: I18n.t("social.friendsSidebar.noFriendsBody")
            delegate: PersonEntry {
                id: friendRow
                required userId
                required username
                required name
                required initial
                required avatarUrl
                required presenceLabel
                required presenceColour
                required property string busyAction
                width: ListView.view.width
                onProfileRequested: panel.openProfile(userId)

                RowButton {
                    objectName: "message:" + friendRow.userId
                    label: I18n.t("social.actions.message")
                    onClicked: panel.message(friendRow.userId)
                }
                RowButton {
                    id: more
                    objectName: "more:" + friendRow.userId
                    label: "⋯"
                    busyAction: friendRow.busyAction
                    Accessible.name: I18n.t("social.actions.removeFriend") + ", " + I18n.t("social.actions.block")
                    onClicked: friendMenu.popup(more, 0, more.height)

                    Menu {
                        id: friendMenu
                        MenuItem {
                            text: friendRow.busyAction === "remove" ? I18n.t("social.actions.removingFriend") : I18n.t("social.actions.removeFriend")
                            Accessible.name: text
                            onTriggered: panel.social.removeFriendship(friendRow.userId)
                        }
                        MenuItem {
                            text: friendRow.busyAction === "block" ? I18n.t("social.actions.blocking") : I18n.t("social.actions.block")
                            Accessible.name: text
                            onTriggered: panel.social.block(friendRow.userId, friendRow.name, SocialStore.Page)
                        }
                    }
                }
            }
        }

        // Requests to the user: accept or decline.
        PeopleList {
            listName: "incomingList"
            model: panel.social.incomingRequests
            title: I18n.t("social.panel.incomingTitle")
            emptyTitle: I18n.t("social.panel.incomingTitle")
            emptyBody: I18n.t("social.panel.incomingEmpty")
            delegate: PersonEntry {
                id: incomingRow
                required userId
                required username
                required name
                required initial
                required avatarUrl
                required presenceLabel
                required presenceColour
                required property string friendshipId
                required property string sinceText
                required property string busyAction
                width: ListView.view.width
                detail: presenceLabel + " · " + sinceText
                onProfileRequested: panel.openProfile(userId)

                RowButton {
                    objectName: "accept:" + incomingRow.userId
                    label: I18n.t("social.actions.accept")
                    busyText: I18n.t("social.actions.accepting")
                    busyAction: incomingRow.busyAction
                    flow: "accept"
                    onClicked: panel.social.acceptRequest(incomingRow.friendshipId)
                }
                RowButton {
                    objectName: "reject:" + incomingRow.userId
                    label: I18n.t("social.actions.reject")
                    busyText: I18n.t("social.actions.rejecting")
                    busyAction: incomingRow.busyAction
                    flow: "reject"
                    onClicked: panel.social.rejectRequest(incomingRow.friendshipId)
                }
            }
        }

        // Requests the user sent: pending, and can be taken back.
        PeopleList {
            listName: "outgoingList"
            model: panel.social.outgoingRequests
            title: I18n.t("social.panel.outgoingTitle")
            emptyTitle: I18n.t("social.panel.outgoingTitle")
            emptyBody: I18n.t("social.panel.outgoingEmpty")
            delegate: PersonEntry {
                id: outgoingRow
                required userId
                required username
                required name
                required initial
                required avatarUrl
                required presenceLabel
                required presenceColour
                required property string friendshipId
                required property string sinceText
                required property string busyAction
                width: ListView.view.width
                detail: I18n.t("social.state.pending") + " · " + sinceText
                onProfileRequested: panel.openProfile(userId)

                RowButton {
                    objectName: "cancel:" + outgoingRow.userId
                    label: I18n.t("social.actions.cancel")
                    busyText: I18n.t("social.actions.cancelling")
                    busyAction: outgoingRow.busyAction
                    flow: "cancel"
                    onClicked: panel.social.cancelRequest(outgoingRow.friendshipId)
                }
            }
        }

        // People the user blocked.
        PeopleList {
            listName: "blockedList"
            model: panel.social.blockedUsers
            title: I18n.t("social.state.blocked")
            emptyTitle: I18n.t("social.state.blocked")
            emptyBody: I18n.t("settings.profile.blockedEmpty")
            delegate: PersonEntry {
                id: blockedRow
                required userId
                required username
                required name
                required initial
                required avatarUrl
                required property string busyAction
                width: ListView.view.width
                detail: I18n.t("social.state.blocked")
                onProfileRequested: panel.openProfile(userId)

                RowButton {
                    objectName: "unblock:" + blockedRow.userId
                    label: I18n.t("social.actions.unblock")
                    busyText: I18n.t("social.actions.unblocking")
                    busyAction: blockedRow.busyAction
                    flow: "unblock"
                    onClicked: panel.social.unblock(blockedRow.userId, blockedRow.name, SocialStore.Page)
                }
            }
        }

        // Anyone by user name, with what the user can do about them.
        Item {
            Column {
                id: searchTop
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: Theme.spacing * 2

                SectionHeading {
                    width: parent.width
                    small: true
                    kicker: I18n.t("social.panel.findUserKicker")
                    title: I18n.t("social.panel.addFriendTitle")
                }
                TextField {
                    id: searchBox
                    objectName: "userSearch"
                    width: parent.width
                    placeholderText: I18n.t("social.search.placeholder")
                    text: panel.social.searchText
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    Accessible.name: I18n.t("social.search.aria")
                    onTextEdited: panel.social.setSearchText(text)
                    background: Rectangle {
                        implicitHeight: Theme.controlHeight
                        radius: Theme.radius
                        color: Theme.surfaceRaised
                        border.width: searchBox.activeFocus ? Theme.focusRingWidth : Theme.borderWidth
                        border.color: searchBox.activeFocus ? Theme.focusRing : Theme.border
                    }
                }
            }
            PeopleList {
                id: results
                listName: "searchResults"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: searchTop.bottom
                anchors.bottom: parent.bottom
                anchors.topMargin: Theme.spacing * 2
                model: panel.social.searchResults
                title: I18n.t("social.search.aria")
                emptyBody: panel.social.searchTooShort ? I18n.t("social.search.minChars")
                                                       : panel.social.searchLoading ? I18n.t("social.search.loading")
                                                                                    : I18n.t("social.search.noResults")
                delegate: PersonEntry {
                    id: resultRow
                    required userId
                    required username
                    required name
                    required initial
                    required avatarUrl
                    required presenceLabel
                    required presenceColour
                    required property string friendshipId
                    required property int offer
                    required property string busyAction
                    width: ListView.view.width
                    onProfileRequested: panel.openProfile(userId)

                    RowButton {
                        objectName: "open:" + resultRow.userId
                        visible: resultRow.offer === PeopleModel.OpenConversation || resultRow.offer === PeopleModel.StartConversation
                        label: resultRow.offer === PeopleModel.OpenConversation ? I18n.t("social.actions.open") : I18n.t("social.actions.startMessage")
                        onClicked: panel.message(resultRow.userId)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: resultRow.offer === PeopleModel.Blocked
                        textFormat: Text.PlainText
                        text: I18n.t("social.state.blocked")
                        color: Theme.danger
                        font.pixelSize: Theme.fontSmall
                    }
                    RowButton {
                        objectName: "sendRequest:" + resultRow.userId
                        visible: resultRow.offer === PeopleModel.SendRequest
                        label: I18n.t("social.actions.sendRequest")
                        busyText: I18n.t("social.actions.sendingRequest")
                        busyAction: resultRow.busyAction
                        flow: "send"
                        onClicked: panel.social.sendRequest(resultRow.userId)
                    }
                    RowButton {
                        visible: resultRow.offer === PeopleModel.AnswerRequest
                        label: I18n.t("social.actions.accept")
                        busyText: I18n.t("social.actions.accepting")
                        busyAction: resultRow.busyAction
                        flow: "accept"
                        onClicked: panel.social.acceptRequest(resultRow.friendshipId)
                    }
                    RowButton {
                        visible: resultRow.offer === PeopleModel.AnswerRequest
                        label: I18n.t("social.actions.reject")
                        busyText: I18n.t("social.actions.rejecting")
                        busyAction: resultRow.busyAction
                        flow: "reject"
                        onClicked: panel.social.rejectRequest(resultRow.friendshipId)
                    }
                    RowButton {
                        visible: resultRow.offer === PeopleModel.CancelRequest
                        label: I18n.t("social.actions.cancel")
                        busyText: I18n.t("social.actions.cancelling")
                        busyAction: resultRow.busyAction
                        flow: "cancel"
                        onClicked: panel.social.cancelRequest(resultRow.friendshipId)
                    }
                }
            }
        }
    }
}
