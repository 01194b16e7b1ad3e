import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The conversation the home workspace shows (or the person a first message
// is being written to): its header, what the conversation is, the messages
// and the composer. What a row shows and what a key does is decided by the
// conversation controller; this file only lays it out.
Rectangle {
    id: view
    required property Workspace workspace
    readonly property ConversationChat chat: workspace.conversation
    // The other person (ConversationChat.contact).
    readonly property var contact: chat.contact
    // What screen readers call the message list, with nothing shown too.
    readonly property string listName: chat.title !== "" ? chat.title : I18n.t("social.conversationCenter.title")
    // Within this many pixels of the start the next older page loads.
    readonly property int olderDistance: 100
    readonly property int avatarSize: Theme.controlHeight
    signal addPeopleRequested
    signal renameRequested

    color: Theme.surface

    function send() {
        if (!view.chat.canSend)
            return;
        view.chat.send();
    }

    component Chip: Rectangle {
        id: chip
        property string text
        visible: text !== ""
        width: chipText.implicitWidth + Theme.spacing * 4
        height: chipText.implicitHeight + Theme.spacing * 2
        radius: height / 2
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border
        Text {
            id: chipText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: chip.text
            color: Theme.accentLight
            font.pixelSize: Theme.fontCaption
        }
    }

    // As wide as its text, not the style's default width.
    component HeaderButton: Button {
        implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, Theme.controlHeight)
        Accessible.name: text
        font.pixelSize: Theme.fontSmall
    }

    // Without a conversation or a person: nothing to show yet.
    Placeholder {
        objectName: "conversationEmpty"
        anchors.fill: parent
        visible: view.chat.isEmpty
        kicker: I18n.t("social.conversationCenter.emptyKicker")
        title: I18n.t("social.conversationCenter.emptyTitle")
        body: I18n.t("social.conversationCenter.emptyBody")
    }

    Item {
        id: content
        anchors.fill: parent
        visible: !view.chat.isEmpty

        Rectangle {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: headerColumn.implicitHeight + Theme.spacing * 6
            color: Theme.surfaceRaised

            Column {
                id: headerColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Theme.spacing * 3
                anchors.leftMargin: Theme.spacing * 4
                anchors.rightMargin: Theme.spacing * 4
                spacing: Theme.spacing * 2

                Item {
                    width: parent.width
                    height: Math.max(headerAvatar.height, titles.implicitHeight)

                    PersonAvatar {
                        id: headerAvatar
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        size: Theme.controlHeight + Theme.spacing * 2
                        imageUrl: view.chat.avatarUrl
                        initial: view.chat.avatarText
                    }
                    SectionHeading {
                        id: titles
                        objectName: "conversationTitle"
                        anchors.left: headerAvatar.right
                        anchors.right: parent.right
                        anchors.leftMargin: Theme.spacing * 3
                        anchors.verticalCenter: parent.verticalCenter
                        kicker: view.chat.kicker
                        title: view.chat.title
                        subtitle: view.chat.subtitle
                    }
                }

                Flow {
                    width: parent.width
                    spacing: Theme.spacing * 2

                    Chip {
                        text: view.chat.typeChip
                    }
                    Chip {
                        text: view.chat.lastMessageText
                    }
                    // Calls and voice rooms of conversations come with the
                    // voice session; until then their buttons stay off.
                    HeaderButton {
                        objectName: "callButton"
                        enabled: false
                        text: view.chat.isGroup ? I18n.t("social.actions.startGroupCall") : I18n.t("social.actions.call")
                    }
                    HeaderButton {
                        objectName: "joinVoiceButton"
                        enabled: false
                        text: I18n.t("social.actions.join")
                    }
                    HeaderButton {
                        objectName: "addPeopleButton"
                        visible: view.chat.canAddPeople
                        text: I18n.t("social.actions.addPeople")
                        onClicked: view.addPeopleRequested()
                    }
                    HeaderButton {
                        objectName: "renameButton"
                        visible: view.chat.canRename
                        text: I18n.t("social.actions.renameGroup")
                        onClicked: view.renameRequested()
                    }
                }
            }
        }

        // What the conversation is, who is in it and who is in its voice
        // room, one line each.
        Column {
            id: about
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.margins: Theme.spacing * 4
            anchors.topMargin: Theme.spacing * 2
            spacing: Theme.spacing

            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: view.chat.summaryText
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t("social.conversationCenter.safeChatLabel") + " · " + I18n.t("social.conversationCenter.safeChatBody")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontCaption
                elide: Text.ElideRight
            }
            Flow {
                objectName: "memberPills"
                width: parent.width
                height: Math.min(implicitHeight, Theme.fontCaption * 2 + Theme.spacing * 3)
                clip: true
                spacing: Theme.spacing

                Repeater {
                    model: view.chat.members
                    delegate: Chip {
                        required property var modelData
                        text: modelData.label
                    }
                }
                Chip {
                    visible: view.chat.isDraft
                    text: view.chat.isDraft ? (view.contact.sharedServerLabel ?? "") : ""
                }
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t("social.conversationCenter.noActiveVoice")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontCaption
                elide: Text.ElideRight
            }
        }

        ListView {
            id: messages
            objectName: "conversationMessages"
            // The row at the top of the view when an older page was asked
            // for, and how far its top was from the view's; the row is put
            // back there once the page arrived.
            property string anchorId: ""
            property real anchorOffset: 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: about.bottom
            anchors.bottom: typing.top
            anchors.topMargin: Theme.spacing * 2
            clip: true
            model: view.chat.timeline
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: view.listName

            function loadOlderIfNear() {
                if (count === 0 || !view.chat.hasMore || view.chat.loading || view.chat.loadingOlder)
                    return;
                if (contentY - originY >= view.olderDistance)
                    return;
                const row = Math.min(Math.max(0, indexAt(width / 2, contentY + 1)), count - 1);
                const top = itemAtIndex(row);
                anchorId = view.chat.timeline.messageIdAt(row);
                anchorOffset = top ? top.y - contentY : 0;
                view.chat.loadOlder();
            }
            function keepAnchor() {
                const row = anchorId !== "" ? view.chat.timeline.rowOf(anchorId) : -1;
                anchorId = "";
                if (row < 0)
                    return;
                positionViewAtIndex(row, ListView.Beginning);
                contentY -= anchorOffset;
            }
            function stickToEnd() {
                endTimer.restart();
            }
            // A screen up or down, as Page Up and Page Down move.
            function page(direction: int) {
                const end = Math.max(originY, originY + contentHeight - height);
                contentY = Math.max(originY, Math.min(end, contentY + direction * height * 0.9));
            }

            Keys.onPressed: event => {
                switch (event.key) {
                case Qt.Key_PageUp:
                    page(-1);
                    break;
                case Qt.Key_PageDown:
                    page(1);
                    break;
                case Qt.Key_Home:
                    positionViewAtBeginning();
                    break;
                case Qt.Key_End:
                    positionViewAtEnd();
                    break;
                default:
                    return;
                }
                event.accepted = true;
            }
            onContentYChanged: {
                if (!endTimer.running && height > 0)
                    loadOlderIfNear();
            }
            // Every new message shows at the end, unless the change is an
            // older page put in front of the reader.
            onCountChanged: {
                if (anchorId === "")
                    stickToEnd();
            }
            onHeightChanged: stickToEnd()

            // Once the rows of this turn of the event loop are laid out, at
            // most once a frame.
            Timer {
                id: endTimer
                interval: 16
                onTriggered: messages.positionViewAtEnd()
            }
            Timer {
                id: anchorTimer
                interval: 0
                onTriggered: messages.keepAnchor()
            }

            Connections {
                target: view.chat
                function onConversationChanged() {
                    messages.anchorId = "";
                    messages.stickToEnd();
                }
                function onLatestShown() {
                    messages.anchorId = "";
                    messages.stickToEnd();
                }
                function onPagingChanged() {
                    if (!view.chat.loadingOlder && messages.anchorId !== "")
                        anchorTimer.restart();
                }
            }

            ScrollBar.vertical: ScrollBar {
                Accessible.name: view.listName
            }

            // The start of the conversation once it is all loaded, else the
            // way to older messages.
            // qmllint disable unqualified
            header: Column {
                width: messages.width
                topPadding: Theme.spacing * 2
                bottomPadding: Theme.spacing * 2

                Rectangle {
                    objectName: "leadCard"
                    x: Theme.spacing * 4
                    width: parent.width - Theme.spacing * 8
                    visible: !view.chat.loading && !view.chat.hasMore
                    height: visible ? lead.implicitHeight + Theme.spacing * 8 : 0
                    radius: Theme.radiusLarge
                    color: Theme.surfaceRaised

                    Column {
                        id: lead
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.margins: Theme.spacing * 4
                        spacing: Theme.spacing * 2
                        PersonAvatar {
                            size: Theme.controlHeight * 2
                            imageUrl: view.chat.avatarUrl
                            initial: view.chat.avatarText
                        }
                        SectionHeading {
                            width: parent.width
                            title: view.chat.title
                            subtitle: view.chat.leadLabel
                        }
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: view.chat.leadText
                            color: Theme.textBody
                            font.pixelSize: Theme.fontBody
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Item {
                    width: parent.width
                    visible: view.chat.hasMore
                    height: visible ? Theme.controlHeight + Theme.spacing * 2 : 0
                    Button {
                        anchors.centerIn: parent
                        visible: !view.chat.loadingOlder
                        text: I18n.t("common.loadMore")
                        Accessible.name: text
                        onClicked: view.chat.loadOlder()
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: view.chat.loadingOlder
                        textFormat: Text.PlainText
                        text: I18n.t("common.loading")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSmall
                    }
                }
            }
            // qmllint enable unqualified

            // One message. Qt 6.4's linter cannot follow the row's scope out
            // to the view's ids.
            // qmllint disable unqualified
            delegate: Rectangle {
                id: row
                required property string messageId
                required property string authorName
                required property string authorAvatarUrl
                required property string authorInitial
                required property string content
                required property string contentMarkup
                required property bool richContent
                required property var links
                required property string createdAt
                required property bool edited
                required property bool deleted
                required property bool hasReply
                required property string replyAuthorName
                required property string replyExcerpt
                required property bool replyDeleted
                required property var reactions
                required property var linkPreview
                required property bool own
                readonly property string time: (I18n.locale, view.chat.momentText(createdAt))
                readonly property string inviteCode: deleted ? "" : view.chat.invites.inviteCode(content)
                readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus
                // One of the row's buttons has focus.
                property bool actionFocus: false

                width: ListView.view.width
                height: Math.max(body.implicitHeight, view.avatarSize) + Theme.spacing * 4
                color: hover.hovered || current ? Theme.surfaceHover : "transparent"
                Accessible.role: Accessible.ListItem
                Accessible.name: authorName + ", " + time + ": " + (deleted ? I18n.t("chat.deletedMessage") : content)

                HoverHandler {
                    id: hover
                }

                PersonAvatar {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.leftMargin: Theme.spacing * 4
                    anchors.topMargin: Theme.spacing * 2
                    imageUrl: row.authorAvatarUrl
                    initial: row.authorInitial
                }

                Column {
                    id: body
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.leftMargin: Theme.spacing * 7 + view.avatarSize
                    anchors.rightMargin: Theme.spacing * 4
                    anchors.topMargin: Theme.spacing * 2
                    spacing: Theme.spacing

                    Row {
                        spacing: Theme.spacing * 2
                        Text {
                            id: author
                            textFormat: Text.PlainText
                            text: row.authorName
                            color: row.own ? Theme.accentLight : Theme.textPrimary
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.DemiBold
                        }
                        Text {
                            anchors.baseline: author.baseline
                            textFormat: Text.PlainText
                            text: row.time
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                        Text {
                            anchors.baseline: author.baseline
                            visible: row.edited && !row.deleted
                            textFormat: Text.PlainText
                            text: I18n.t("chat.edited")
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                    }

                    // The bubble: own messages carry the accent.
                    Rectangle {
                        objectName: "bubble:" + row.messageId
                        width: Math.min(parent.width, Math.max(bubble.implicitWidth, Theme.controlHeight) + Theme.spacing * 6)
                        height: bubble.implicitHeight + Theme.spacing * 4
                        radius: Theme.radius
                        color: row.own ? Theme.accentSoft : Theme.surfaceRaised

                        Column {
                            id: bubble
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: Theme.spacing * 2
                            anchors.leftMargin: Theme.spacing * 3
                            anchors.rightMargin: Theme.spacing * 3
                            spacing: Theme.spacing

                            Text {
                                visible: row.hasReply
                                width: parent.width
                                textFormat: Text.PlainText
                                text: "↱ " + row.replyAuthorName + ": "
                                      + (row.replyDeleted ? I18n.t("chat.deletedMessage") : row.replyExcerpt)
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontSmall
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            // Rich text built from the message with
                            // everything in it escaped: only links are
                            // markup (mention tokens stay as written).
                            Text {
                                id: messageText
                                // The markup comes from ContentMarkup, which
                                // escapes everything the message holds.
                                readonly property bool escapedMarkup: true
                                objectName: "conversationText:" + row.messageId
                                width: Math.min(implicitWidth, body.width - Theme.spacing * 6)
                                visible: row.inviteCode === "" && (row.deleted || row.content.trim() !== "")
                                textFormat: row.deleted || !row.richContent ? Text.PlainText : Text.RichText
                                text: row.deleted ? I18n.t("chat.deletedMessage") : row.richContent ? row.contentMarkup : row.content
                                color: row.deleted ? Theme.textSecondary : Theme.textPrimary
                                font.pixelSize: Theme.fontBody
                                font.italic: row.deleted
                                wrapMode: Text.Wrap
                                onLinkActivated: link => view.chat.activateLink(link)

                                HoverHandler {
                                    cursorShape: messageText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                                }
                            }
                            Loader {
                                active: row.inviteCode !== ""
                                visible: active
                                sourceComponent: InviteCardView {
                                    width: Math.min(Theme.dialogWidth, body.width - Theme.spacing * 6)
                                    card: view.chat.invites.card(row.inviteCode)
                                }
                            }
                            Loader {
                                active: !row.deleted && row.linkPreview !== null && row.linkPreview !== undefined
                                visible: active
                                sourceComponent: LinkPreviewCardView {
                                    readonly property var preview: view.chat.linkPreviewCard(row.linkPreview)
                                    width: Math.min(Theme.dialogWidth, body.width - Theme.spacing * 6)
                                    url: preview.url ?? ""
                                    siteLine: preview.siteLine ?? ""
                                    title: preview.title ?? ""
                                    description: preview.description ?? ""
                                    imageUrl: preview.imageUrl ?? ""
                                    onClicked: view.chat.openLinkPreview(url, title)
                                }
                            }
                        }
                    }

                    // Every message that is not deleted takes reactions,
                    // from the pills or the add button.
                    Loader {
                        width: parent.width
                        active: !row.deleted
                        visible: active
                        sourceComponent: ReactionTray {
                            controller: view.chat.reactions
                            messageId: row.messageId
                            reactions: row.reactions
                            picker: reactionPicker
                            addWhenEmpty: true
                        }
                    }
                }

                // Made while the pointer is over the row or the keyboard is
                // on it: the report button of others' messages and the way
                // to the message's links.
                Loader {
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.rightMargin: Theme.spacing * 2
                    anchors.topMargin: Theme.spacing
                    active: !row.deleted && (hover.hovered || row.current || row.actionFocus)
                    sourceComponent: Row {
                        spacing: Theme.spacing
                        onActiveFocusChanged: row.actionFocus = activeFocus

                        Button {
                            id: linkButton
                            visible: row.links.length > 0
                            text: I18n.t("chat.timeline.openLink")
                            Accessible.name: text
                            onClicked: {
                                if (row.links.length === 1)
                                    view.chat.activateLink(row.links[0]);
                                else
                                    linkMenu.popup(linkButton, 0, linkButton.height);
                            }

                            Menu {
                                id: linkMenu
                                title: I18n.t("chat.timeline.openLink")
                                Instantiator {
                                    model: row.links
                                    delegate: MenuItem {
                                        required property string modelData
                                        text: modelData
                                        Accessible.name: text
                                        onTriggered: view.chat.activateLink(modelData)
                                    }
                                    onObjectAdded: (index, object) => linkMenu.insertItem(index, object)
                                    onObjectRemoved: (index, object) => linkMenu.removeItem(object)
                                }
                            }
                        }
                        Button {
                            objectName: "report:" + row.messageId
                            visible: !row.own
                            text: I18n.t("chat.action.report")
                            Accessible.name: text
                            onClicked: view.chat.report.openFor(row.messageId)
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }

        Text {
            anchors.centerIn: messages
            visible: messages.count === 0 && view.chat.loading
            textFormat: Text.PlainText
            text: I18n.t("common.loading")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
        }

        Text {
            id: typing
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: composerArea.top
            anchors.leftMargin: Theme.spacing * 4
            anchors.rightMargin: Theme.spacing * 4
            height: Theme.fontCaption + Theme.spacing * 2
            textFormat: Text.PlainText
            text: view.chat.typingText
            color: Theme.textSecondary
            font.pixelSize: Theme.fontCaption
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        Column {
            id: composerArea
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing * 4
            anchors.topMargin: 0
            spacing: Theme.spacing * 2

            // The draft's first address, while it resolves and once it did.
            // Qt 6.4's linter cannot follow the card's scope out to the view.
            // qmllint disable unqualified
            Loader {
                width: Math.min(parent.width, Theme.dialogWidth)
                active: view.chat.linkPreview.hasCard
                visible: active
                sourceComponent: LinkPreviewCardView {
                    objectName: "composerPreview"
                    url: view.chat.linkPreview.cardUrl
                    siteLine: view.chat.linkPreview.siteLine
                    title: view.chat.linkPreview.title
                    description: view.chat.linkPreview.description
                    imageUrl: view.chat.linkPreview.imageUrl
                    dismissLabel: view.chat.linkPreview.hideLabel
                    onClicked: view.chat.openLinkPreview(url, title)
                    onDismissed: view.chat.linkPreview.dismiss()
                }
            }
            // qmllint enable unqualified

            Item {
                width: parent.width
                height: Math.min(Math.max(input.implicitHeight, Theme.controlHeight), Theme.controlHeight * 5)

                // Files, GIFs and emoji do not go into conversations (yet).
                HeaderButton {
                    id: attach
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    enabled: false
                    text: "+"
                    Accessible.name: I18n.t("social.friendsCenter.attachOptionsAria")
                }
                TextArea {
                    id: input
                    objectName: "conversationInput"
                    // The controller's own change of the text is no edit.
                    property bool applying: false
                    anchors.left: attach.right
                    anchors.right: tools.left
                    anchors.leftMargin: Theme.spacing * 2
                    anchors.rightMargin: Theme.spacing * 2
                    height: parent.height
                    enabled: !view.chat.sending
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    placeholderText: view.chat.composerPlaceholder
                    Accessible.name: placeholderText !== "" ? placeholderText : I18n.t("social.conversationCenter.composer.default")
                    background: Rectangle {
                        radius: Theme.radius
                        color: Theme.surfaceRaised
                        border.width: input.activeFocus ? Theme.focusRingWidth : Theme.borderWidth
                        border.color: input.activeFocus ? Theme.focusRing : Theme.border
                    }
                    onTextChanged: {
                        if (!applying)
                            view.chat.textEdited(text);
                    }
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                            event.accepted = true;
                            messages.page(event.key === Qt.Key_PageUp ? -1 : 1);
                            return;
                        }
                        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                            return;
                        event.accepted = true;
                        if (event.modifiers & Qt.ShiftModifier)
                            input.insert(input.cursorPosition, "\n");
                        else
                            view.send();
                    }

                    Connections {
                        target: view.chat
                        function onComposerTextChanged() {
                            if (input.text === view.chat.composerText)
                                return;
                            input.applying = true;
                            input.text = view.chat.composerText;
                            input.cursorPosition = input.length;
                            input.applying = false;
                        }
                        function onSendingChanged() {
                            if (!view.chat.sending)
                                input.forceActiveFocus();
                        }
                    }
                    Component.onCompleted: {
                        applying = true;
                        text = view.chat.composerText;
                        applying = false;
                    }
                }
                Row {
                    id: tools
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: Theme.spacing * 2

                    HeaderButton {
                        enabled: false
                        text: "GIF"
                    }
                    HeaderButton {
                        id: emojiButton
                        objectName: "conversationEmoji"
                        enabled: !view.chat.sending
                        text: "☺"
                        Accessible.name: I18n.t("chat.emoji")
                        onClicked: reactionPicker.openToInsert(emojiButton)
                    }
                    HeaderButton {
                        id: sendButton
                        objectName: "conversationSend"
                        enabled: view.chat.canSend
                        text: view.chat.sending ? I18n.t("chat.sending") : I18n.t("chat.send")
                        Accessible.name: text
                        onClicked: view.send()
                    }
                }
            }
        }
    }

    ReactionPicker {
        id: reactionPicker
        controller: view.chat.reactions
        // The composer's emoji button: the emoji goes in at the caret.
        onEmojiInserted: emoji => {
            input.insert(input.cursorPosition, emoji);
            input.forceActiveFocus();
        }
    }
    ReactionDetailsDialog {
        details: view.chat.reactions.details
    }
    ReportMessageDialog {
        dialog: view.chat.report
    }
}
