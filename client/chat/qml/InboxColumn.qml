pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The home workspace's left column: the way to the friends overview, then
// the conversations, narrowed by the search box and the kind filters, with
// the person a first message is being written to on top.
Rectangle {
    id: column
    required property Workspace workspace
    readonly property ConversationStore store: workspace.conversations
    readonly property InboxFilter inbox: store.inbox
    // Whether the centre shows the friends overview.
    property bool overview: false
    // The friends entry was chosen.
    signal overviewRequested
    // A conversation or the draft entry was chosen.
    signal conversationChosen

    color: Theme.surfaceRaised

    component FilterButton: Button {
        id: filter
        required property int kind
        objectName: "inboxFilter:" + kind
        checkable: true
        checked: column.inbox.kind === kind
        autoExclusive: true
        Accessible.name: text
        onClicked: column.inbox.kind = kind
        contentItem: Text {
            textFormat: Text.PlainText
            text: filter.text
            color: filter.checked ? Theme.textOnAccent : Theme.textBody
            font.pixelSize: Theme.fontSmall
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: Theme.controlHeight - Theme.spacing * 2
            radius: height / 2
            color: filter.checked ? Theme.accent : filter.hovered ? Theme.surfaceHover : Theme.surface
            border.width: filter.visualFocus ? Theme.focusRingWidth : 0
            border.color: Theme.focusRing
        }
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.spacing * 3
        spacing: Theme.spacing * 3

        SectionHeading {
            width: parent.width
            kicker: I18n.t("social.inbox.kicker")
            title: I18n.t("social.inbox.title")
            subtitle: column.inbox.subtitle
        }

        // The friends overview: friends, requests, blocks and the search.
        AbstractButton {
            id: friendsEntry
            objectName: "friendsEntry"
            width: parent.width
            height: Theme.controlHeight
            checkable: false
            Accessible.role: Accessible.Button
            Accessible.name: I18n.t("social.friendsCenter.title")
            // Space presses a button; Enter does too, as on every row here.
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: column.overviewRequested()
            Item {
                anchors.fill: parent
                Text {
                    anchors.left: parent.left
                    anchors.right: requestsBadge.left
                    anchors.leftMargin: Theme.spacing * 3
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: I18n.t("social.friendsCenter.title")
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: requestsBadge
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacing * 3
                    anchors.verticalCenter: parent.verticalCenter
                    visible: column.workspace.social.incomingCount > 0
                    width: Math.max(height, requestsCount.implicitWidth + Theme.spacing * 2)
                    height: Theme.fontCaption + Theme.spacing * 2
                    radius: height / 2
                    color: Theme.danger
                    Text {
                        id: requestsCount
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: I18n.formatNumber(column.workspace.social.incomingCount)
                        color: Theme.textOnAccent
                        font.pixelSize: Theme.fontCaption
                    }
                }
            }
            background: Rectangle {
                radius: Theme.radius
                color: column.overview ? Theme.accentSoft : friendsEntry.hovered ? Theme.surfaceHover : Theme.surface
                border.width: friendsEntry.visualFocus ? Theme.focusRingWidth : 0
                border.color: Theme.focusRing
            }
        }

        TextField {
            id: search
            objectName: "inboxSearch"
            width: parent.width
            placeholderText: I18n.t("social.inbox.searchPlaceholder")
            text: column.inbox.searchText
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSmall
            Accessible.name: I18n.t("social.inbox.searchAria")
            onTextEdited: column.inbox.searchText = text
            background: Rectangle {
                implicitHeight: Theme.controlHeight
                radius: Theme.radius
                color: Theme.surface
                border.width: search.activeFocus ? Theme.focusRingWidth : Theme.borderWidth
                border.color: search.activeFocus ? Theme.focusRing : Theme.border
            }
        }

        Row {
            spacing: Theme.spacing * 2
            FilterButton {
                kind: InboxFilter.All
                text: I18n.t("social.inbox.filter.all")
            }
            FilterButton {
                kind: InboxFilter.Direct
                text: I18n.t("social.inbox.filter.direct")
            }
            FilterButton {
                kind: InboxFilter.Group
                text: I18n.t("social.inbox.filter.group")
            }
        }

        // The person a first message is being written to.
        AbstractButton {
            id: draftEntry
            objectName: "draftEntry"
            readonly property var contact: column.store.draftContact
            width: parent.width
            height: Theme.controlHeight + Theme.spacing * 4
            visible: column.store.hasDraftContact && column.store.selectedConversationId === ""
            Accessible.role: Accessible.ListItem
            Accessible.name: I18n.t("social.inbox.newDirectMessage") + ": " + (draftEntry.contact.name ?? "")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: column.conversationChosen()
            Item {
                anchors.fill: parent
                PersonAvatar {
                    id: draftAvatar
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacing * 2
                    anchors.verticalCenter: parent.verticalCenter
                    imageUrl: draftEntry.contact.avatarUrl ?? ""
                    initial: draftEntry.contact.initial ?? ""
                }
                Column {
                    anchors.left: draftAvatar.right
                    anchors.right: parent.right
                    anchors.leftMargin: Theme.spacing * 2
                    anchors.rightMargin: Theme.spacing * 2
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: draftEntry.contact.name ?? ""
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: I18n.t("social.inbox.newDirectMessage") + " · " + (draftEntry.contact.sharedServerLabel ?? "")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                        elide: Text.ElideRight
                    }
                }
            }
            background: Rectangle {
                radius: Theme.radius
                color: column.overview ? Theme.surface : Theme.accentSoft
                border.width: draftEntry.visualFocus ? Theme.focusRingWidth : 0
                border.color: Theme.focusRing
            }
        }
    }

    ListView {
        id: list
        objectName: "inboxList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: Theme.spacing * 2
        clip: true
        model: column.inbox
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: I18n.t("social.inbox.title")
        Keys.onReturnPressed: {
            const id = column.inbox.conversationIdAt(list.currentIndex);
            if (id === "")
                return;
            column.store.selectConversation(id);
            column.conversationChosen();
        }
        ScrollBar.vertical: ScrollBar {
            Accessible.name: I18n.t("social.inbox.title")
        }

        delegate: AbstractButton {
            id: entry
            required property int index
            required property string conversationId
            required property bool isGroup
            required property string title
            required property string avatarText
            required property string avatarUrl
            required property string activityText
            required property string preview
            required property int unreadCount
            required property bool selected
            readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus

            objectName: "inboxEntry:" + conversationId
            width: ListView.view.width
            height: Theme.controlHeight * 2 + Theme.spacing * 2
            Accessible.role: Accessible.ListItem
            Accessible.name: entry.title + ", " + entry.activityText + ": " + previewText.text
            Accessible.selected: entry.selected
            Accessible.onPressAction: entry.clicked()
            onClicked: {
                column.store.selectConversation(entry.conversationId);
                column.conversationChosen();
            }

            background: Rectangle {
                color: entry.selected && !column.overview ? Theme.accentSoft
                                                          : entry.hovered || entry.current ? Theme.surfaceHover : "transparent"
            }
            Item {
                anchors.fill: parent
                PersonAvatar {
                    id: entryAvatar
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacing * 3
                    anchors.verticalCenter: parent.verticalCenter
                    imageUrl: entry.avatarUrl
                    initial: entry.avatarText
                }
                Column {
                    anchors.left: entryAvatar.right
                    anchors.right: parent.right
                    anchors.leftMargin: Theme.spacing * 2
                    anchors.rightMargin: Theme.spacing * 3
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacing / 2

                    Item {
                        width: parent.width
                        height: entryTitle.implicitHeight
                        Text {
                            id: entryTitle
                            anchors.left: parent.left
                            anchors.right: entryTime.left
                            anchors.rightMargin: Theme.spacing
                            textFormat: Text.PlainText
                            text: entry.title
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontBody
                            font.weight: entry.unreadCount > 0 ? Font.Bold : Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Text {
                            id: entryTime
                            anchors.right: parent.right
                            anchors.baseline: entryTitle.baseline
                            textFormat: Text.PlainText
                            text: entry.activityText
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                    }
                    Item {
                        width: parent.width
                        height: typeLabel.implicitHeight
                        Text {
                            id: typeLabel
                            anchors.left: parent.left
                            anchors.right: unread.left
                            textFormat: Text.PlainText
                            text: entry.isGroup ? I18n.t("social.inbox.groupLabel") : I18n.t("social.inbox.directLabel")
                            color: Theme.accentLight
                            font.pixelSize: Theme.fontCaption
                            elide: Text.ElideRight
                        }
                        // Voice rooms of conversations come later; their
                        // "in voice" chip with them.
                        Rectangle {
                            id: unread
                            objectName: "unreadBadge:" + entry.conversationId
                            anchors.right: parent.right
                            anchors.verticalCenter: typeLabel.verticalCenter
                            visible: entry.unreadCount > 0
                            width: visible ? Math.max(height, unreadText.implicitWidth + Theme.spacing * 2) : 0
                            height: Theme.fontCaption + Theme.spacing
                            radius: height / 2
                            color: Theme.danger
                            Text {
                                id: unreadText
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: I18n.formatNumber(entry.unreadCount)
                                color: Theme.textOnAccent
                                font.pixelSize: Theme.fontCaption
                            }
                        }
                    }
                    Text {
                        id: previewText
                        width: parent.width
                        textFormat: Text.PlainText
                        text: entry.preview !== "" ? entry.preview : I18n.t("social.inbox.noMessages")
                        color: entry.preview !== "" ? Theme.textBody : Theme.textSecondary
                        font.pixelSize: Theme.fontSmall
                        font.italic: entry.preview === ""
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }

    Placeholder {
        anchors.fill: list
        visible: list.count === 0
        title: column.inbox.filteredOut ? I18n.t("social.inbox.noResultsTitle") : I18n.t("social.inbox.noConversationsTitle")
        body: column.inbox.filteredOut ? I18n.t("social.inbox.noResultsBody") : I18n.t("social.inbox.noConversationsBody")
    }
}
