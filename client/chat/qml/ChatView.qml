import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The shown text channel: its header, the message list and the composer,
// with the pins and search panels over the list and the dialogs of the
// message extras. What a row shows and what a key does is decided by the
// chat controller and the composer model; this file only lays it out.
Rectangle {
    id: view
    required property Workspace workspace
    readonly property ChannelChat chat: workspace.chat
    readonly property ComposerModel composer: chat.composer
    // Within this many pixels of the end the list follows new rows.
    readonly property int stickDistance: 120
    // Within this many pixels of the start the next older page loads.
    readonly property int olderDistance: 100
    readonly property int avatarSize: Theme.controlHeight
    // The width of a row's content column beside the avatar. The extras
    // of a row take it when they are made: the row itself learns its width
    // only once the list took it, and a part laid out in no width first
    // would change the row's height after the list placed it.
    readonly property real rowBodyWidth: messages.width - Theme.spacing * 11 - view.avatarSize
    // The message being edited in place; empty for none.
    property string editingId: ""
    color: Theme.surface

    readonly property bool canSend: !view.chat.sending
                                    && (view.composer.text.trim() !== "" || view.chat.stagedFiles.count > 0)

    function send() {
        if (!view.canSend)
            return;
        view.chat.send(view.composer.text, view.composer.tokenText(), view.composer.pickedCommandId);
        view.composer.clear();
    }

    function startEditing(messageId: string, content: string) {
        view.editingId = messageId;
        view.chat.editor.loadTokenText(content);
    }

    Connections {
        target: view.chat
        function onEditClosed(messageId: string) {
            if (messageId === view.editingId) {
                view.editingId = "";
                input.forceActiveFocus();
            }
        }
        function onSendingChanged() {
            if (!view.chat.sending)
                input.forceActiveFocus();
        }
        function onChannelChanged() {
            view.editingId = "";
        }
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Theme.controlHeight + Theme.spacing * 4
        color: Theme.surfaceRaised
        Accessible.role: Accessible.Heading
        Accessible.name: "#" + view.workspace.activeChannelName

        Row {
            anchors.left: parent.left
            anchors.right: tools.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.spacing * 4
            anchors.rightMargin: Theme.spacing * 4
            spacing: Theme.spacing * 2

            Text {
                textFormat: Text.PlainText
                text: "#"
                color: Theme.textSecondary
                font.pixelSize: Theme.fontTitle
            }
            Text {
                id: channelName
                textFormat: Text.PlainText
                text: view.workspace.activeChannelName
                color: Theme.textPrimary
                font.pixelSize: Theme.fontTitle
                font.weight: Font.DemiBold
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.width - channelName.width - Theme.spacing * 12)
                visible: view.workspace.activeChannelTopic !== ""
                textFormat: Text.PlainText
                text: view.workspace.activeChannelTopic
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
            }
        }

        // Search, the pins and the member count.
        Row {
            id: tools
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.rightMargin: Theme.spacing * 4
            spacing: Theme.spacing * 2

            TextField {
                id: searchBox
                objectName: "searchBox"
                width: Theme.sideColumnWidth * 0.8
                height: Theme.controlHeight
                rightPadding: clearSearch.visible ? clearSearch.width + Theme.spacing * 2 : Theme.spacing * 3
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSmall
                placeholderText: I18n.t("chat.search.placeholder")
                Accessible.name: placeholderText
                // The panel follows the box at every edit; the box follows
                // the panel when it clears (closing, another channel).
                onTextEdited: view.chat.search.query = text
                Component.onCompleted: text = view.chat.search.query
                Keys.onEscapePressed: view.chat.search.close()
                background: Rectangle {
                    radius: Theme.radius
                    color: Theme.surface
                    border.width: searchBox.activeFocus ? Theme.focusRingWidth : Theme.borderWidth
                    border.color: searchBox.activeFocus ? Theme.focusRing : Theme.border
                }

                Connections {
                    target: view.chat.search
                    function onQueryChanged() {
                        if (searchBox.text !== view.chat.search.query)
                            searchBox.text = view.chat.search.query;
                    }
                }

                Button {
                    id: clearSearch
                    objectName: "searchClear"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.rightMargin: Theme.spacing
                    implicitWidth: Theme.controlHeight - Theme.spacing * 2
                    implicitHeight: Theme.controlHeight - Theme.spacing * 2
                    visible: searchBox.text !== ""
                    flat: true
                    palette.windowText: Theme.textBody
                    text: "×"
                    Accessible.name: I18n.t("chat.search.clear")
                    onClicked: {
                        view.chat.search.query = "";
                        searchBox.forceActiveFocus();
                    }
                }
            }
            Button {
                id: pinsToggle
                objectName: "pinsToggle"
                implicitWidth: Theme.controlHeight
                implicitHeight: Theme.controlHeight
                highlighted: view.chat.pins.open
                text: ""
                Icon {
                    anchors.centerIn: parent
                    width: Theme.fontBody
                    height: width
                    name: "pin"
                    // On the button's own face: light, or the accent when open.
                    color: pinsToggle.highlighted ? Theme.textOnAccent : Theme.surfaceSunken
                }
                Accessible.name: I18n.t("chat.pins.title")
                Accessible.checkable: true
                Accessible.checked: view.chat.pins.open
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: I18n.t("chat.pins.title")
                onClicked: view.chat.pins.toggle()
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: membersText.implicitWidth + Theme.spacing * 6
                height: Theme.controlHeight - Theme.spacing * 2
                radius: height / 2
                color: Theme.surface
                border.width: Theme.borderWidth
                border.color: Theme.border

                Text {
                    id: membersText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: I18n.t("common.membersCount", { "count": view.workspace.members.count })
                    color: Theme.textBody
                    font.pixelSize: Theme.fontSmall
                }
            }
        }
    }

    Placeholder {
        anchors.fill: messages
        visible: messages.count === 0 && !view.chat.loading
        kicker: I18n.t("chat.empty.kicker")
        title: I18n.t("chat.empty.title")
        body: I18n.t("chat.empty.body")
    }

    ListView {
        id: messages
        objectName: "messageList"
        // Whether the end was in view before the latest change; a change
        // itself moves contentHeight, not what the reader looked at.
        property bool followEnd: true
        // The row at the top of the view when an older page was asked for,
        // and how far its top was from the view's; the row is put back there
        // once the page arrived. (Rows not yet laid out have estimated
        // heights, so a distance in pixels from the end would drift.)
        property string anchorId: ""
        property real anchorOffset: 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: composerArea.top
        clip: true
        model: view.chat.timeline
        spacing: 0
        Accessible.role: Accessible.List
        Accessible.name: "#" + view.workspace.activeChannelName

        // Set while a move to the end waits for the rows to be laid out;
        // the positions seen meanwhile are not the reader's.
        property bool settling: false

        function report() {
            followEnd = originY + contentHeight - contentY - height < view.stickDistance;
            view.chat.reportViewport(followEnd);
        }
        function stickToEnd() {
            heldRow = -1;
            settling = true;
            settleTimer.restart();
        }
        function settle() {
            positionViewAtEnd();
            settling = false;
            report();
        }
        function loadOlderIfNear() {
            if (count === 0 || !view.chat.hasMore || view.chat.loading || view.chat.loadingOlder)
                return;
            if (contentY - originY >= view.olderDistance)
                return;
            // Not the first row: it may join the group of the page's last
            // row and change its height.
            const row = Math.min(Math.max(1, indexAt(width / 2, contentY + 1)), count - 1);
            const top = itemAtIndex(row);
            anchorId = view.chat.timeline.messageIdAt(row);
            anchorOffset = top ? top.y - contentY : 0;
            view.chat.loadOlder();
        }

        // How far up the reader is, in screens, before "jump to present"
        // is offered.
        readonly property real presentDistance: height * 2
        readonly property bool farFromEnd: originY + contentHeight - contentY - height > presentDistance
        // Whether unread messages begin above the view (refreshed on every
        // scroll and list change).
        property bool unreadAbove: false

        function refreshUnread() {
            unreadAbove = view.chat.unreadAbove(indexAt(width / 2, contentY + 1));
        }
        // A screen up or down, as Page Up and Page Down move.
        function page(direction: int) {
            heldRow = -1;
            const end = Math.max(originY, originY + contentHeight - height);
            contentY = Math.max(originY, Math.min(end, contentY + direction * height * 0.9));
        }
        // The highlighted message, moved smoothly to the centre.
        function centreHighlight() {
            const row = view.chat.timeline.rowOf(view.chat.highlightedMessageId);
            if (row < 0)
                return;
            heldRow = -1;
            const from = contentY;
            positionViewAtIndex(row, ListView.Center);
            const to = contentY;
            contentY = from;
            centreAnimation.to = to;
            centreAnimation.restart();
        }
        function showFirstUnread() {
            const row = view.chat.revealFirstUnread();
            if (row >= 0) {
                followEnd = false;
                heldRow = -1;
                positionViewAtIndex(row, ListView.Beginning);
            }
        }

        NumberAnimation {
            id: centreAnimation
            target: messages
            property: "contentY"
            duration: Theme.animationDuration
            easing.type: Easing.OutCubic
        }

        Component.onCompleted: stickToEnd()
        activeFocusOnTab: true
        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_PageUp:
                messages.page(-1);
                break;
            case Qt.Key_PageDown:
                messages.page(1);
                break;
            case Qt.Key_Home:
                messages.heldRow = -1;
                messages.positionViewAtBeginning();
                break;
            case Qt.Key_End:
                view.chat.jumpToPresent();
                break;
            default:
                return;
            }
            event.accepted = true;
        }
        onContentYChanged: {
            if (settling || height <= 0)
                return;
            report();
            refreshUnread();
            loadOlderIfNear();
        }
        onHeightChanged: {
            if (followEnd)
                stickToEnd();
        }
        // As an older page's rows arrive: the list lays them out at once to
        // put the anchor row back, and holds it there while the new rows
        // settle to their real heights.
        property int heldRow: -1
        function keepAnchor() {
            const row = anchorId !== "" ? view.chat.timeline.rowOf(anchorId) : -1;
            anchorId = "";
            if (row < 0)
                return;
            heldRow = row;
            positionViewAtIndex(row, ListView.Beginning);
            contentY -= anchorOffset;
            holdTimer.restart();
        }
        function correctHold() {
            if (heldRow < 0)
                return;
            const held = itemAtIndex(heldRow);
            if (!held)
                return;
            const drift = held.y - contentY - anchorOffset;
            if (Math.abs(drift) >= 0.5)
                contentY += drift;
        }
        // Not in the middle of the list's own layout, whose items may be
        // on their way out.
        onContentHeightChanged: {
            if (heldRow >= 0)
                holdCheck.restart();
            // A row at the end grew (a first reaction, a late preview, an
            // image): the reader who was at the end stays there. Decided
            // after the turn, since a scroll lays out new rows (and changes
            // the height) before it tells the new position; growth while an
            // older page comes in belongs to the anchor instead.
            else
                growCheck.restart();
        }
        Timer {
            id: growCheck
            interval: 0
            onTriggered: {
                // While a move to the end waits, it waits for this growth too.
                if (messages.followEnd && messages.heldRow < 0
                        && messages.anchorId === "" && !view.chat.loadingOlder)
                    messages.stickToEnd();
            }
        }
        onOriginYChanged: {
            if (heldRow >= 0)
                holdCheck.restart();
        }

        Timer {
            id: holdCheck
            interval: 0
            onTriggered: messages.correctHold()
        }
        // Once the list itself took in the page's rows.
        Timer {
            id: anchorTimer
            interval: 0
            onTriggered: messages.keepAnchor()
        }

        Timer {
            id: holdTimer
            interval: 200
            onTriggered: {
                messages.correctHold();
                messages.heldRow = -1;
            }
        }

        onCountChanged: {
            if (view.chat.highlightedMessageId !== "") {
                centreHighlight();
            } else if (followEnd) {
                stickToEnd();
            }
            view.chat.reportViewport(followEnd);
            refreshUnread();
        }

        // Once the rows of this turn of the event loop are laid out.
        Timer {
            id: settleTimer
            // At most once a frame, however many rows arrive.
            interval: 16
            onTriggered: messages.settle()
        }

        Connections {
            target: view.chat
            function onChannelChanged() {
                messages.followEnd = true;
                messages.anchorId = "";
            }
            function onPagingChanged() {
                if (!view.chat.loadingOlder && messages.anchorId !== "")
                    anchorTimer.restart();
            }
            function onLatestShown() {
                messages.followEnd = true;
                messages.stickToEnd();
            }
            function onHighlightChanged() {
                if (view.chat.highlightedMessageId !== "")
                    messages.centreHighlight();
            }
            function onUnreadChanged() {
                messages.refreshUnread();
            }
        }

        ScrollBar.vertical: ScrollBar {
            Accessible.name: "#" + view.workspace.activeChannelName
        }

        // The older pages: a button, or the loading line while one loads.
        // Qt 6.4's linter cannot follow the header's scope out to the view.
        // qmllint disable unqualified
        header: Item {
            width: messages.width
            height: view.chat.hasMore ? Theme.controlHeight + Theme.spacing * 4 : 0
            visible: view.chat.hasMore

            Button {
                id: loadMore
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
        // qmllint enable unqualified

        // One message. Qt 6.4's linter cannot follow the row's scope out to
        // the view's ids.
        // qmllint disable unqualified
        delegate: Rectangle {
            id: row
            required property int index
            required property string messageId
            required property string authorName
            required property string authorAvatarUrl
            required property string authorInitial
            required property bool pinned
            required property string content
            required property string contentMarkup
            required property bool richContent
            required property string contentText
            required property var links
            required property string replyExcerpt
            required property bool unreadStart
            required property string createdAt
            required property bool edited
            required property bool deleted
            required property bool hasReply
            required property string replyAuthorName
            required property string replyContent
            required property bool replyDeleted
            required property bool continued
            required property bool own
            required property bool highlighted
            required property var attachments
            required property var reactions
            required property var linkPreview
            readonly property bool hasLinkPreview: linkPreview !== undefined && linkPreview !== null
            readonly property string time: I18n.formatTime(createdAt)
            readonly property string shownText: deleted ? I18n.t("chat.deletedMessage") : contentText
            // The keyboard is on this row: the list's current row while the
            // list has focus.
            readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus
            // One of the row's buttons has focus.
            property bool actionFocus: false
            property bool confirming: false
            readonly property bool editing: view.editingId !== "" && view.editingId === messageId
            width: ListView.view.width
            height: Math.max(body.implicitHeight, continued ? 0 : view.avatarSize) + Theme.spacing * (continued ? 1 : 4)
                    + (unreadStart ? divider.height : 0)
            color: highlighted ? Theme.accentSoft : hover.hovered || current ? Theme.surfaceHover : "transparent"
            Accessible.role: Accessible.ListItem
            Accessible.name: authorName + ", " + time + ": " + shownText

            HoverHandler {
                id: hover
            }

            // Where the unread messages begin.
            Item {
                id: divider
                objectName: "unreadDivider"
                visible: row.unreadStart
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: Theme.fontCaption + Theme.spacing * 2

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: newLabel.left
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: Theme.spacing * 4
                    anchors.rightMargin: Theme.spacing * 2
                    height: 1
                    color: Theme.danger
                }
                Text {
                    id: newLabel
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.rightMargin: Theme.spacing * 4
                    textFormat: Text.PlainText
                    text: I18n.t("chat.timeline.newMessages")
                    color: Theme.danger
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.DemiBold
                }
            }

            // The avatar column: the author's picture or initial where a
            // group starts, the time on the rows that continue it.
            Item {
                anchors.left: parent.left
                anchors.top: body.top
                anchors.leftMargin: Theme.spacing * 4
                width: view.avatarSize
                height: row.continued ? continuedTime.height : view.avatarSize

                Rectangle {
                    anchors.fill: parent
                    visible: !row.continued
                    radius: width / 2
                    color: Theme.accentSoft

                    Text {
                        anchors.centerIn: parent
                        visible: avatar.status !== Image.Ready
                        textFormat: Text.PlainText
                        text: row.authorInitial
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                    }
                    Image {
                        id: avatar
                        anchors.fill: parent
                        visible: status === Image.Ready
                        source: row.continued ? "" : row.authorAvatarUrl
                        sourceSize.width: view.avatarSize
                        sourceSize.height: view.avatarSize
                        asynchronous: true
                        fillMode: Image.PreserveAspectCrop
                    }
                }
                Text {
                    id: continuedTime
                    anchors.right: parent.right
                    visible: row.continued
                    textFormat: Text.PlainText
                    text: row.time
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontCaption
                    topPadding: Theme.spacing / 2
                }
            }

            Column {
                id: body
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                // Together the row's body width (rowBodyWidth).
                anchors.leftMargin: Theme.spacing * 7 + view.avatarSize
                anchors.rightMargin: Theme.spacing * 4
                anchors.topMargin: (row.unreadStart ? divider.height : 0) + Theme.spacing * (row.continued ? 0 : 3)

                Row {
                    visible: !row.continued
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
                }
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
                Row {
                    visible: row.pinned
                    spacing: Theme.spacing
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Theme.fontCaption
                        height: width
                        name: "pin"
                        color: Theme.warning
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: I18n.t("chat.pinnedBadge")
                        color: Theme.warning
                        font.pixelSize: Theme.fontCaption
                    }
                }
                Item {
                    visible: !row.editing
                    width: parent.width
                    height: messageText.visible ? messageText.height : 0
                    // Rich text built from the message with everything in it
                    // escaped: only links and mention pills are markup. Its
                    // width is known when the row is made, so the row has its
                    // final height at once.
                    Text {
                        id: messageText
                        // The markup comes from ContentMarkup, which escapes
                        // everything the message holds.
                        readonly property bool escapedMarkup: true
                        objectName: "messageText:" + row.messageId
                        width: parent.width
                        visible: row.deleted || row.content.trim() !== ""
                        textFormat: row.deleted || !row.richContent ? Text.PlainText : Text.RichText
                        text: row.deleted ? row.shownText : row.richContent ? row.contentMarkup : row.content
                        color: row.deleted ? Theme.textSecondary : row.own ? Theme.textPrimary : Theme.textBody
                        font.pixelSize: Theme.fontBody
                        font.italic: row.deleted
                        wrapMode: Text.Wrap
                        onLinkActivated: link => view.chat.activateLink(link)

                        HoverHandler {
                            cursorShape: messageText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                        }
                    }
                }
                // Made only for the row being edited: a row is cheap to make
                // as long as it holds no text area.
                Loader {
                    width: parent.width
                    active: row.editing
                    sourceComponent: Column {
                    spacing: Theme.spacing
                    TextArea {
                        id: editArea
                        objectName: "editor:" + row.messageId
                        // The model's own replacement of the text is no edit.
                        property bool applying: false
                        width: parent.width
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        Accessible.name: I18n.t("chat.action.edit")
                        background: Rectangle {
                            radius: Theme.radius
                            color: Theme.surfaceRaised
                            border.width: Theme.focusRingWidth
                            border.color: Theme.focusRing
                        }
                        onTextChanged: {
                            if (row.editing && !applying)
                                view.chat.editor.setText(text, cursorPosition);
                        }
                        onCursorPositionChanged: {
                            if (row.editing && !applying)
                                view.chat.editor.setCaret(cursorPosition);
                        }
                        Keys.onPressed: event => {
                            switch (view.chat.editor.key(event.key, event.modifiers)) {
                            case ComposerModel.Send:
                                event.accepted = true;
                                view.chat.saveEdit(row.messageId, view.chat.editor.tokenText());
                                break;
                            case ComposerModel.Cancel:
                                event.accepted = true;
                                view.editingId = "";
                                input.forceActiveFocus();
                                break;
                            case ComposerModel.NewLine:
                                event.accepted = true;
                                editArea.insert(editArea.cursorPosition, "\n");
                                break;
                            case ComposerModel.Handled:
                                event.accepted = true;
                                break;
                            default:
                                break;
                            }
                        }
                        Connections {
                            target: view.chat.editor
                            enabled: row.editing
                            function onTextReplaced(text: string, caret: int) {
                                editArea.applying = true;
                                editArea.text = text;
                                editArea.cursorPosition = caret;
                                editArea.applying = false;
                                editArea.forceActiveFocus();
                            }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: I18n.t("chat.editHint")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                    }
                }
                }
                // The extras: the link preview card, the attachments and the
                // reactions. One loader on every row, the parts made only for
                // the rows that have them.
                Loader {
                    width: parent.width
                    active: !row.deleted && (row.hasLinkPreview || row.attachments.length > 0
                                             || row.reactions.length > 0)
                    sourceComponent: Column {
                        width: view.rowBodyWidth

                        Loader {
                            objectName: "linkPreview:" + row.messageId
                            width: Math.min(parent.width, Theme.dialogWidth)
                            active: row.hasLinkPreview
                            sourceComponent: Item {
                                width: Math.min(view.rowBodyWidth, Theme.dialogWidth)
                                implicitHeight: previewCard.implicitHeight + Theme.spacing

                                LinkPreviewCardView {
                                    id: previewCard
                                    readonly property var card: view.chat.linkPreviewCard(row.linkPreview)
                                    y: Theme.spacing
                                    width: parent.width
                                    url: card.url ?? ""
                                    siteLine: card.siteLine ?? ""
                                    title: card.title ?? ""
                                    description: card.description ?? ""
                                    imageUrl: card.imageUrl ?? ""
                                    onClicked: view.chat.openLinkPreview(url, title)
                                }
                            }
                        }
                        Loader {
                            width: parent.width
                            active: row.attachments.length > 0
                            sourceComponent: AttachmentTiles {
                                width: view.rowBodyWidth
                                topPadding: Theme.spacing
                                files: view.chat.files
                                messageId: row.messageId
                                attachments: row.attachments
                                onPreviewRequested: attachment => imagePreview.show(row.messageId, attachment)
                            }
                        }
                        Loader {
                            width: parent.width
                            active: row.reactions.length > 0
                            sourceComponent: ReactionTray {
                                objectName: "reactions:" + row.messageId
                                width: view.rowBodyWidth
                                topPadding: Theme.spacing
                                controller: view.chat.reactions
                                messageId: row.messageId
                                reactions: row.reactions
                                picker: reactionPicker
                            }
                        }
                    }
                }
                Loader {
                    active: row.confirming
                    sourceComponent: Row {
                    spacing: Theme.spacing * 2
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: I18n.t("chat.deleteConfirm")
                        color: Theme.warning
                        font.pixelSize: Theme.fontSmall
                    }
                    Button {
                        text: I18n.t("common.delete")
                        Accessible.name: text
                        onClicked: {
                            row.confirming = false;
                            view.chat.deleteMessage(row.messageId);
                            input.forceActiveFocus();
                        }
                    }
                    Button {
                        text: I18n.t("common.cancel")
                        Accessible.name: text
                        onClicked: row.confirming = false
                    }
                }
                }
            }

            // Made while the pointer is over the row or the keyboard is on
            // it (the list's current row), and while one of them has focus.
            Loader {
                id: actions
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.rightMargin: Theme.spacing * 2
                active: !row.deleted && !row.editing && (hover.hovered || row.current || row.actionFocus)
                sourceComponent: Row {
                spacing: Theme.spacing
                onActiveFocusChanged: row.actionFocus = activeFocus

                Button {
                    id: replyButton
                    text: I18n.t("chat.action.reply")
                    Accessible.name: text
                    onClicked: {
                        view.chat.reply(row.messageId);
                        input.forceActiveFocus();
                    }
                }
                Button {
                    objectName: "pin:" + row.messageId
                    visible: view.chat.pins.canPin
                    enabled: view.chat.pins.busyMessageIds.indexOf(row.messageId) < 0
                    text: row.pinned ? I18n.t("chat.action.unpin") : I18n.t("chat.action.pin")
                    Accessible.name: text
                    onClicked: {
                        if (row.pinned)
                            view.chat.pins.unpin(row.messageId);
                        else
                            view.chat.pins.pin(row.messageId);
                    }
                }
                Button {
                    id: reactButton
                    objectName: "react:" + row.messageId
                    visible: view.chat.reactions.canReact
                    text: I18n.t("chat.action.react")
                    Accessible.name: text
                    onClicked: reactionPicker.openFor(row.messageId, reactButton)
                }
                Button {
                    objectName: "report:" + row.messageId
                    visible: view.chat.report.offers(row.messageId)
                    text: I18n.t("chat.action.report")
                    Accessible.name: text
                    onClicked: view.chat.report.openFor(row.messageId)
                }
                // The keyboard's way to the message's links.
                Button {
                    id: linkButton
                    objectName: "links:" + row.messageId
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
                    id: editButton
                    objectName: "edit:" + row.messageId
                    visible: row.own
                    text: I18n.t("chat.action.edit")
                    Accessible.name: text
                    onClicked: view.startEditing(row.messageId, row.content)
                }
                Button {
                    id: deleteButton
                    visible: row.own
                    text: I18n.t("chat.action.delete")
                    Accessible.name: text
                    onClicked: row.confirming = true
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

    Button {
        id: unreadJump
        objectName: "jumpToUnread"
        anchors.top: messages.top
        anchors.horizontalCenter: messages.horizontalCenter
        anchors.topMargin: Theme.spacing * 2
        visible: messages.unreadAbove
        text: I18n.t("chat.timeline.jumpToUnread")
        Accessible.name: text
        onClicked: messages.showFirstUnread()
    }

    Button {
        id: presentJump
        objectName: "jumpToPresent"
        anchors.bottom: messages.bottom
        anchors.right: messages.right
        anchors.margins: Theme.spacing * 4
        visible: messages.count > 0 && (messages.farFromEnd || !view.chat.showsLatest)
        text: I18n.t("chat.timeline.jumpToPresent")
        Accessible.name: text
        onClicked: view.chat.jumpToPresent()
    }

    Column {
        id: composerArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing * 4
        spacing: Theme.spacing

        // The suggestions at the caret: mentions or commands.
        Rectangle {
            id: suggestions
            objectName: "suggestions"
            width: parent.width
            visible: view.composer.suggestionsVisible
            height: suggestionList.height + Theme.spacing * 2
            radius: Theme.radius
            color: Theme.surfaceRaised
            border.width: Theme.borderWidth
            border.color: Theme.border
            Accessible.role: Accessible.List
            Accessible.name: view.composer.commandMode ? I18n.t("chat.slashSuggestions.aria")
                                                       : I18n.t("mentions.section.users")

            Column {
                id: suggestionList
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Theme.spacing

                Repeater {
                    model: view.composer.commandMode ? view.composer.commandItems : view.composer.mentionItems
                    // qmllint disable unqualified
                    delegate: Column {
                        id: suggestion
                        required property int index
                        required property var modelData
                        readonly property var items: view.composer.commandMode ? view.composer.commandItems
                                                                               : view.composer.mentionItems
                        readonly property bool firstOfSection: !view.composer.commandMode
                            && (index === 0 || items[index - 1].section !== modelData.section)
                        width: suggestionList.width

                        Text {
                            visible: suggestion.firstOfSection
                            leftPadding: Theme.spacing * 2
                            textFormat: Text.PlainText
                            text: suggestion.firstOfSection ? I18n.t(suggestion.modelData.sectionKey) : ""
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                        Rectangle {
                            width: parent.width
                            height: Theme.controlHeight
                            radius: Theme.radiusSmall
                            color: suggestion.index === view.composer.highlightedIndex ? Theme.accentSoft
                                                                                       : "transparent"
                            Accessible.role: Accessible.ListItem
                            Accessible.name: primary.text
                            Accessible.selected: suggestion.index === view.composer.highlightedIndex

                            Text {
                                id: primary
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.leftMargin: Theme.spacing * 2
                                textFormat: Text.PlainText
                                text: view.composer.commandMode ? suggestion.modelData.name
                                                                : "@" + suggestion.modelData.label
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontBody
                            }
                            Text {
                                anchors.left: primary.right
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.leftMargin: Theme.spacing * 2
                                textFormat: Text.PlainText
                                text: view.composer.commandMode ? suggestion.modelData.description
                                                                : suggestion.modelData.secondary
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontSmall
                                elide: Text.ElideRight
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: view.composer.pick(suggestion.index)
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }

        StagedFileChips {
            objectName: "stagedFiles"
            width: parent.width
            visible: view.chat.stagedFiles.count > 0
            files: view.chat.stagedFiles
        }

        // The draft's first web address, while it resolves and once it did.
        // Qt 6.4's linter cannot follow the card's scope out to the view.
        // qmllint disable unqualified
        Loader {
            width: Math.min(parent.width, Theme.dialogWidth)
            active: view.chat.linkPreview.hasCard
            visible: active
            sourceComponent: LinkPreviewCardView {
                objectName: "draftPreview"
                url: view.chat.linkPreview.cardUrl
                siteLine: view.chat.linkPreview.siteLine
                title: view.chat.linkPreview.title
                description: view.chat.linkPreview.description
                imageUrl: view.chat.linkPreview.imageUrl
                dismissLabel: view.chat.linkPreview.hideLabel
                onClicked: view.chat.openLinkPreview(url, title)
                onDismissed: {
                    view.chat.linkPreview.dismiss();
                    input.forceActiveFocus();
                }
            }
        }
        // qmllint enable unqualified

        Rectangle {
            width: parent.width
            height: Theme.controlHeight
            visible: view.chat.hasReplyTarget
            radius: Theme.radius
            color: Theme.surfaceRaised

            Text {
                anchors.left: parent.left
                anchors.right: clearReply.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Theme.spacing * 3
                textFormat: Text.PlainText
                text: I18n.t("chat.replying") + " " + view.chat.replyAuthorName + ": " + view.chat.replyExcerpt
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
            }
            Button {
                id: clearReply
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "×"
                Accessible.name: I18n.t("chat.clearReply")
                onClicked: {
                    view.chat.clearReply();
                    input.forceActiveFocus();
                }
            }
        }

        // The command the text will run: its bot, syntax and description.
        Rectangle {
            objectName: "commandBar"
            width: parent.width
            height: commandLine.implicitHeight + Theme.spacing * 2
            visible: view.composer.commandResolved
            radius: Theme.radius
            color: Theme.surfaceRaised
            Accessible.role: Accessible.StaticText
            Accessible.name: commandLine.text

            Text {
                id: commandLine
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Theme.spacing * 3
                anchors.rightMargin: Theme.spacing * 3
                textFormat: Text.PlainText
                text: view.composer.commandBotName + " · " + view.composer.commandSyntax
                      + (view.composer.commandDescription !== "" ? " — " + view.composer.commandDescription : "")
                color: Theme.textBody
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
            }
        }

        Item {
            width: parent.width
            height: Math.min(Math.max(input.implicitHeight, Theme.controlHeight), Theme.controlHeight * 5)

            Button {
                id: attachButton
                objectName: "attachButton"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                implicitWidth: Theme.controlHeight
                implicitHeight: Theme.controlHeight
                enabled: !view.chat.sending && view.chat.stagedFiles.canAttach
                text: "+"
                Accessible.name: I18n.t("chat.attachFile")
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: I18n.t("chat.attachFile")
                onClicked: filePicker.open()
            }
            TextArea {
                id: input
                objectName: "composerInput"
                // The model's own replacement of the text is no edit to report.
                property bool applying: false
                anchors.left: attachButton.right
                anchors.leftMargin: Theme.spacing * 2
                anchors.right: emojiButton.left
                anchors.rightMargin: Theme.spacing * 2
                height: parent.height
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                placeholderText: I18n.t("chat.placeholder", { "channel": view.workspace.activeChannelName })
                Accessible.name: placeholderText
                background: Rectangle {
                    radius: Theme.radius
                    color: Theme.surfaceRaised
                    border.width: input.activeFocus ? Theme.focusRingWidth : Theme.borderWidth
                    border.color: input.activeFocus ? Theme.focusRing : Theme.border
                }

                onTextChanged: {
                    if (applying)
                        return;
                    view.composer.setText(text, cursorPosition);
                    view.chat.textEdited(text);
                }
                onCursorPositionChanged: {
                    if (!applying)
                        view.composer.setCaret(cursorPosition);
                }
                Keys.onPressed: event => {
                    // An image on the clipboard becomes a staged file; any
                    // other paste is the text area's.
                    if (event.matches(StandardKey.Paste) && view.chat.stagedFiles.pasteImage()) {
                        event.accepted = true;
                        return;
                    }
                    // The timeline scrolls from the composer too.
                    if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                        event.accepted = true;
                        messages.page(event.key === Qt.Key_PageUp ? -1 : 1);
                        return;
                    }
                    switch (view.composer.key(event.key, event.modifiers)) {
                    case ComposerModel.Send:
                        event.accepted = true;
                        view.send();
                        break;
                    case ComposerModel.NewLine:
                        event.accepted = true;
                        input.insert(input.cursorPosition, "\n");
                        break;
                    case ComposerModel.Handled:
                    case ComposerModel.Cancel:
                        event.accepted = true;
                        break;
                    default:
                        break;
                    }
                }

                Connections {
                    target: view.composer
                    function onTextReplaced(text: string, caret: int) {
                        input.applying = true;
                        input.text = text;
                        input.cursorPosition = caret;
                        input.applying = false;
                    }
                }
                Connections {
                    target: view.chat
                    function onRestoreText(tokenText: string) {
                        view.composer.loadTokenText(tokenText);
                    }
                }
            }
            Button {
                id: emojiButton
                objectName: "composerEmoji"
                anchors.right: sendButton.left
                anchors.rightMargin: Theme.spacing * 2
                anchors.bottom: parent.bottom
                implicitWidth: Theme.controlHeight
                implicitHeight: Theme.controlHeight
                enabled: !view.chat.sending
                text: "☺"
                Accessible.name: I18n.t("chat.emoji")
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: I18n.t("chat.emoji")
                onClicked: reactionPicker.openToInsert(emojiButton)
            }
            Button {
                id: sendButton
                objectName: "sendButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                enabled: view.canSend
                text: view.chat.sending ? I18n.t("chat.sending") : I18n.t("chat.send")
                Accessible.name: text
                onClicked: view.send()
            }
        }

        Text {
            width: parent.width
            height: Theme.fontCaption + Theme.spacing
            textFormat: Text.PlainText
            text: view.chat.typingText
            color: Theme.textSecondary
            font.pixelSize: Theme.fontCaption
            elide: Text.ElideRight
        }
    }

    // Over the list, under the header: 340 and 360 pixels wide.
    PinsPanelView {
        anchors.top: messages.top
        anchors.right: parent.right
        anchors.topMargin: Theme.spacing * 3
        anchors.rightMargin: Theme.spacing * 4
        width: Theme.spacing * 85
        maximumHeight: messages.height - Theme.spacing * 6
        visible: view.chat.pins.open
        pins: view.chat.pins
    }
    SearchPanelView {
        anchors.top: messages.top
        anchors.right: parent.right
        anchors.topMargin: Theme.spacing * 3
        anchors.rightMargin: Theme.spacing * 4
        width: Theme.spacing * 90
        maximumHeight: messages.height - Theme.spacing * 6
        visible: view.chat.search.open
        search: view.chat.search
    }

    DropOverlay {
        anchors.fill: parent
        files: view.chat.stagedFiles
    }

    FileDialog {
        id: filePicker
        objectName: "filePicker"
        // Found when it opens: the view may get its window after the
        // dialog was made.
        parentWindow: view.Window.window
        title: I18n.t("chat.attachFile")
        fileMode: FileDialog.OpenFiles
        onAccepted: view.chat.stagedFiles.addUrls(selectedFiles)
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
    ImagePreviewDialog {
        id: imagePreview
        files: view.chat.files
    }
}
