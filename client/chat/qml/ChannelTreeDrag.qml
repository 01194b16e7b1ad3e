import QtQuick
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The drag from a press on a row, a category header or a person in a voice
// channel: it starts once the pointer has gone far enough, then follows it
// until the release drops it on the target under it. It lies over the whole
// sidebar and takes no input itself; the rows report their presses, moves
// and releases here. Every rule it applies is the sidebar's.
Item {
    id: gesture
    required property ChannelSidebar sidebar
    // The tree whose rows, slots and category blocks take drops.
    required property ListView view
    // A press that may still become a drag, and the drag itself.
    property bool pressed: false
    property bool active: false
    // Where the press was and where the pointer is, in the list.
    property point origin
    property point at
    // What moves: a category or a channel, or a person (userId) out of
    // the voice channel `sourceChannelId`.
    property int kind: ChannelTreeModel.Channel
    property int channelKind: ChannelTreeModel.Text
    property string itemId
    property string label
    property string userId
    property string sourceChannelId
    property string previewKey
    // The slot, category block or voice row under the pointer that
    // takes the drop, where it is in the list, and where the drop goes.
    property Item target: null
    property rect targetRect
    property bool targetIsSlot: false
    property string targetCategoryId
    property int targetIndex: -1
    property string targetChannelId

    // How far from a slot the pointer still picks it.
    readonly property real slotReach: Theme.spacing * 2

    function pressItem(at: Item, x: real, y: real, kind: int, id: string, channelKind: int, label: string) {
        abandon();
        if (!gesture.sidebar.canDrag)
            return;
        gesture.kind = kind;
        gesture.itemId = id;
        gesture.channelKind = channelKind;
        gesture.label = label;
        gesture.previewKey = gesture.sidebar.dragPreviewKey(kind, channelKind);
        track(at, x, y);
    }

    function pressPerson(at: Item, x: real, y: real, userId: string, name: string, channelId: string) {
        abandon();
        if (!gesture.sidebar.canDragMember(userId))
            return;
        gesture.userId = userId;
        gesture.label = name;
        gesture.sourceChannelId = channelId;
        gesture.previewKey = "channelSidebar.preview.voiceDrop";
        track(at, x, y);
    }

    function track(at: Item, x: real, y: real) {
        gesture.origin = at.mapToItem(gesture, x, y);
        gesture.at = gesture.origin;
        gesture.pressed = true;
    }

    function dragTo(at: Item, x: real, y: real) {
        if (!gesture.pressed)
            return;
        gesture.at = at.mapToItem(gesture, x, y);
        if (!gesture.active) {
            if (!gesture.sidebar.startsDrag(gesture.origin, gesture.at))
                return;
            // A save may have started since the press.
            if (gesture.userId === "" && !gesture.sidebar.canDrag) {
                abandon();
                return;
            }
            gesture.active = true;
        }
        retarget();
    }

    function drop(at: Item, x: real, y: real) {
        if (!gesture.active) {
            abandon();
            return;
        }
        dragTo(at, x, y);
        const target = gesture.target;
        const kind = gesture.kind;
        const id = gesture.itemId;
        const userId = gesture.userId;
        const categoryId = gesture.targetCategoryId;
        const index = gesture.targetIndex;
        const channelId = gesture.targetChannelId;
        abandon();
        if (target === null)
            return;
        // After the release is handled: the move takes the dragged row out
        // of its place at once.
        if (userId !== "")
            Qt.callLater(() => gesture.sidebar.dropMember(userId, channelId));
        else
            Qt.callLater(() => gesture.sidebar.dropItem(kind, id, categoryId, index));
    }

    function abandon() {
        gesture.pressed = false;
        gesture.active = false;
        gesture.target = null;
        gesture.userId = "";
        gesture.itemId = "";
    }

    function retarget() {
        const found = { "under": null, "slot": null, "distance": Infinity, "block": null, "voice": null };
        if (gesture.view.contains(gesture.view.mapFromItem(gesture, gesture.at.x, gesture.at.y)))
            collectTargets(gesture.view.contentItem, found);
        let target = null;
        let categoryId = "";
        let index = -1;
        let channelId = "";
        let isSlot = false;
        if (gesture.userId !== "") {
            if (found.voice !== null && found.voice.channelId !== gesture.sourceChannelId) {
                target = found.voice;
                channelId = found.voice.channelId;
            }
        } else if (found.under !== null || found.slot !== null) {
            const slot = found.under ?? found.slot;
            if (gesture.sidebar.offersSlot(gesture.kind, slot.categoryId !== "")) {
                target = slot;
                isSlot = true;
                categoryId = slot.categoryId;
                index = slot.slotIndex;
            }
        } else if (found.block !== null && gesture.sidebar.offersSlot(gesture.kind, true)) {
            // A category's header and body: the end of that category.
            target = found.block;
            categoryId = found.block.itemId;
        }
        gesture.target = target;
        gesture.targetIsSlot = isSlot;
        if (target !== null) {
            const corner = target.mapToItem(gesture, 0, 0);
            gesture.targetRect = Qt.rect(corner.x, corner.y, target.width, target.height);
        }
        gesture.targetCategoryId = categoryId;
        gesture.targetIndex = index;
        gesture.targetChannelId = channelId;
    }

    // Walks the items around the pointer for the slot right under it, the
    // offered slot nearest to it (within reach), and the category block and
    // the voice row under it. A slot right under the pointer that is not
    // offered takes nothing: it never hands the drop to a neighbour.
    function collectTargets(item, found) {
        const point = item.mapFromItem(gesture, gesture.at.x, gesture.at.y);
        if (!item.visible || point.x < 0 || point.x > item.width || point.y < -slotReach
                || point.y > item.height + slotReach)
            return;
        const over = point.y >= 0 && point.y <= item.height;
        if (item.dropRole === "slot") {
            if (over)
                found.under = item;
            const distance = Math.abs(point.y - item.height / 2);
            if (distance < found.distance && gesture.sidebar.offersSlot(gesture.kind, item.categoryId !== "")) {
                found.slot = item;
                found.distance = distance;
            }
            return;
        }
        if (over && item.dropRole === "category")
            found.block = item;
        if (over && item.dropRole === "voice")
            found.voice = item;
        for (let i = 0; i < item.children.length; ++i)
            collectTargets(item.children[i], found);
    }

    // Where the drag would land.
    Rectangle {
        objectName: "dropMarker"
        visible: gesture.active && gesture.target !== null
        z: 2
        x: gesture.targetRect.x
        y: gesture.targetRect.y
        width: gesture.targetRect.width
        height: gesture.targetRect.height
        radius: gesture.targetIsSlot ? height / 2 : Theme.radius
        color: gesture.targetIsSlot ? Theme.accent : "transparent"
        border.width: gesture.targetIsSlot ? 0 : Theme.focusRingWidth
        border.color: Theme.accent
    }

    // What is being dragged, next to the pointer.
    Rectangle {
        id: preview
        objectName: "dragPreview"
        readonly property real textWidth: gesture.width - Theme.spacing * 10
        visible: gesture.active
        z: 3
        x: Math.max(0, Math.min(gesture.at.x + Theme.spacing * 3, gesture.width - width))
        y: gesture.at.y + Theme.spacing * 3
        width: previewColumn.implicitWidth + Theme.spacing * 6
        height: previewColumn.implicitHeight + Theme.spacing * 4
        radius: Theme.radius
        color: Theme.surfaceHover
        border.width: Theme.borderWidth
        border.color: Theme.accent

        Column {
            id: previewColumn
            anchors.centerIn: parent
            spacing: Theme.spacing
            Row {
                spacing: Theme.spacing * 2
                Icon {
                    id: previewIcon
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.fontBody
                    height: width
                    visible: gesture.userId === "" && gesture.kind === ChannelTreeModel.Channel
                             && gesture.channelKind === ChannelTreeModel.Voice
                    name: "speaker"
                    color: Theme.textPrimary
                }
                Text {
                    width: Math.min(implicitWidth, preview.textWidth - (previewIcon.visible ? previewIcon.width + Theme.spacing * 2 : 0))
                    textFormat: Text.PlainText
                    text: gesture.label
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
            }
            Text {
                objectName: "dragPreviewText"
                width: Math.min(implicitWidth, preview.textWidth)
                textFormat: Text.PlainText
                text: I18n.t(gesture.previewKey)
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: gesture.pressed
        onActivated: gesture.abandon()
    }
    // Another window took the focus.
    Connections {
        target: gesture.Window.window
        enabled: gesture.pressed
        function onActiveChanged() {
            if (!gesture.Window.window.active)
                gesture.abandon();
        }
    }
    // The wheel moved the rows under a still pointer.
    Connections {
        target: gesture.view
        enabled: gesture.active
        function onContentYChanged() {
            gesture.retarget();
        }
    }
}
