import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The shown text channel: its header, the message list and the composer.
// What a row shows and what a key does is decided by the chat controller
// and the composer model; this file only lays it out.
Rectangle {
    id: view
    required property Workspace workspace
    readonly property ChannelChat chat: workspace.chat
    readonly property ComposerModel composer: chat.composer
    // Within this many pixels of the end the list follows new rows.
    readonly property int stickDistance: 120
    // Within this many pixels of the start the next older page loads.
    readonly property int olderDistance: 100
    // The message being edited in place; empty for none.
    property string editingId: ""
    color: Theme.surface

    function send() {
        if (view.chat.sending || view.composer.text.trim() === "")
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
            if (messageId === view.editingId)
                view.editingId = "";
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
            anchors.right: parent.right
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
        // Content below the top of the view when an older page was asked
        // for; the same distance is restored once it arrived.
        property real anchorFromEnd: -1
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
            anchorFromEnd = originY + contentHeight - contentY;
            view.chat.loadOlder();
        }

        Component.onCompleted: stickToEnd()
        onContentYChanged: {
            if (settling || height <= 0)
                return;
            report();
            loadOlderIfNear();
        }
        onHeightChanged: {
            if (followEnd)
                stickToEnd();
        }
        onCountChanged: {
            if (anchorFromEnd >= 0) {
                forceLayout();
                contentY = originY + contentHeight - anchorFromEnd;
            } else if (followEnd) {
                stickToEnd();
            }
            view.chat.reportViewport(followEnd);
        }

        // Once the rows of this turn of the event loop are laid out.
        Timer {
            id: settleTimer
            interval: 0
            onTriggered: messages.settle()
        }

        Connections {
            target: view.chat
            function onChannelChanged() {
                messages.followEnd = true;
                messages.anchorFromEnd = -1;
            }
            function onPagingChanged() {
                if (!view.chat.loadingOlder)
                    messages.anchorFromEnd = -1;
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
            required property string messageId
            required property string authorName
            required property string content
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
            readonly property string time: I18n.formatTime(createdAt)
            readonly property string shownText: deleted ? I18n.t("chat.deletedMessage")
                                                         : view.chat.displayContent(content)
            readonly property bool actionsShown: hover.hovered || replyButton.activeFocus
                                                 || editButton.activeFocus || deleteButton.activeFocus
            property bool confirming: false
            readonly property bool editing: view.editingId !== "" && view.editingId === messageId
            width: ListView.view.width
            height: body.implicitHeight + Theme.spacing * (continued ? 1 : 4)
            color: highlighted ? Theme.accentSoft : hover.hovered ? Theme.surfaceHover : "transparent"
            Accessible.role: Accessible.ListItem
            Accessible.name: authorName + ", " + time + ": " + shownText

            HoverHandler {
                id: hover
            }

            Column {
                id: body
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: Theme.spacing * 4
                anchors.rightMargin: Theme.spacing * 4
                anchors.bottomMargin: Theme.spacing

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
                          + (row.replyDeleted ? I18n.t("chat.deletedMessage")
                                              : view.chat.displayContent(row.replyContent))
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    visible: !row.editing
                    width: parent.width
                    spacing: Theme.spacing * 2
                    Text {
                        visible: row.continued
                        textFormat: Text.PlainText
                        text: row.time
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                    }
                    Text {
                        objectName: "messageText:" + row.messageId
                        width: parent.width - x
                        textFormat: Text.PlainText
                        text: row.shownText + (row.edited && !row.deleted ? " " + I18n.t("chat.edited") : "")
                        color: row.deleted ? Theme.textSecondary : row.own ? Theme.textPrimary : Theme.textBody
                        font.pixelSize: Theme.fontBody
                        font.italic: row.deleted
                        wrapMode: Text.Wrap
                    }
                }
                Column {
                    visible: row.editing
                    width: parent.width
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
                Row {
                    visible: row.confirming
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
                        }
                    }
                    Button {
                        text: I18n.t("common.cancel")
                        Accessible.name: text
                        onClicked: row.confirming = false
                    }
                }
            }

            // Kept in the tab order while hidden, so the keyboard reaches
            // them without a pointer.
            Row {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.rightMargin: Theme.spacing * 2
                spacing: Theme.spacing
                opacity: row.actionsShown && !row.deleted ? 1 : 0
                enabled: !row.deleted

                Button {
                    id: replyButton
                    text: I18n.t("chat.action.reply")
                    Accessible.name: text
                    onClicked: view.chat.reply(row.messageId)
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
        // qmllint enable unqualified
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
                onClicked: view.chat.clearReply()
            }
        }

        Item {
            width: parent.width
            height: Math.min(Math.max(input.implicitHeight, Theme.controlHeight), Theme.controlHeight * 5)

            TextArea {
                id: input
                objectName: "composerInput"
                // The model's own replacement of the text is no edit to report.
                property bool applying: false
                anchors.left: parent.left
                anchors.right: sendButton.left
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
                id: sendButton
                objectName: "sendButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                enabled: !view.chat.sending && view.composer.text.trim() !== ""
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
}
