import QtQuick
import QtQml.Models
import Parlevo.Chat
import Parlevo.Ui

// The open server's channel tree: categories and top-level channels in
// display order, each category with its own channels; choosing a channel
// shows it in the centre. Live changes arrive as row changes, so rows,
// focus and scroll position stay where they are.
Rectangle {
    id: list
    required property Workspace workspace
    readonly property ChannelTreeModel tree: workspace.channelTree
    // Categories the user folded, by id; kept for the life of the sidebar.
    property var collapsedIds: ({})
    color: Theme.surfaceRaised

    function toggle(categoryId: string) {
        const next = Object.assign({}, collapsedIds);
        if (next[categoryId])
            delete next[categoryId];
        else
            next[categoryId] = true;
        collapsedIds = next;
    }

    Text {
        id: heading
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.spacing * 4
        textFormat: Text.PlainText
        text: list.workspace.activeServerName
        color: Theme.textPrimary
        font.pixelSize: Theme.fontTitle
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }

    ListView {
        id: topLevel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing * 2
        clip: true
        spacing: Theme.spacing
        model: DelegateModel {
            id: entries
            model: list.tree

            // A top-level entry: a channel, or a category with its channels.
            // Its inline components reach the entry's and the list's ids,
            // which Qt 6.4's linter cannot follow out of a delegate.
            // qmllint disable unqualified
            delegate: Column {
                id: entry
                required property int index
                required property string itemId
                required property string name
                required property string label
                required property int kind
                required property int channelKind
                required property bool active
                required property bool unread
                required property var participantNames
                readonly property bool isCategory: kind === ChannelTreeModel.Category
                readonly property bool expanded: isCategory && !list.collapsedIds[itemId]
                width: ListView.view.width
                spacing: Theme.spacing

                Loader {
                    active: !entry.isCategory
                    width: parent.width
                    sourceComponent: ChannelRow {
                        channelId: entry.itemId
                        name: entry.name
                        label: entry.label
                        voice: entry.channelKind === ChannelTreeModel.Voice
                        active: entry.active
                        unread: entry.unread
                        participantNames: entry.participantNames
                        onOpened: channelId => list.workspace.openChannel(channelId)
                    }
                }

                Loader {
                    active: entry.isCategory
                    width: parent.width
                    sourceComponent: Rectangle {
                        id: header
                        height: Theme.controlHeight
                        color: "transparent"
                        radius: Theme.radius
                        border.width: activeFocus ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: entry.name
                        Accessible.onPressAction: list.toggle(entry.itemId)
                        Keys.onReturnPressed: list.toggle(entry.itemId)
                        Keys.onSpacePressed: list.toggle(entry.itemId)

                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: Theme.spacing * 2
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: (entry.expanded ? "▾ " : "▸ ") + entry.name
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontSmall
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: list.toggle(entry.itemId)
                        }
                    }
                }

                // The category's own channels.
                Repeater {
                    model: DelegateModel {
                        model: entry.expanded ? list.tree : null
                        rootIndex: entries.modelIndex(entry.index)
                        delegate: ChannelRow {
                            required property string itemId
                            required property int channelKind
                            width: entry.width
                            channelId: itemId
                            voice: channelKind === ChannelTreeModel.Voice
                            onOpened: channelId => list.workspace.openChannel(channelId)
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
