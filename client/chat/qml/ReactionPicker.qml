pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The emoji to react with: the fixed unicode set, then the custom emoji of
// the controller's source (loaded the first time the picker opens). One
// picker serves every message of a view: openFor() names the message and
// the control it opens under. The arrow keys move within a section, Tab
// goes to the next one, Enter or Space reacts; Escape or a press outside
// closes it.
Popup {
    id: picker
    required property ReactionController controller
    // The message a choice reacts to.
    property string messageId: ""
    // A choice goes into the composer instead (unicode only: a custom emoji
    // has no text form in a message).
    property bool inserting: false
    signal emojiInserted(string emoji)
    readonly property int cell: Theme.controlHeight
    readonly property int columns: 8

    function openToInsert(anchor: Item) {
        openFor("", anchor);
        picker.inserting = true;
    }

    function openFor(messageId: string, anchor: Item) {
        picker.inserting = false;
        picker.messageId = messageId;
        const overlay = picker.parent;
        if (overlay && anchor) {
            const below = anchor.mapToItem(overlay, 0, anchor.height + Theme.spacing);
            const above = anchor.mapToItem(overlay, 0, -Theme.spacing);
            const margin = Theme.spacing * 2;
            picker.x = Math.max(margin, Math.min(below.x, overlay.width - picker.width - margin));
            picker.y = below.y + picker.height + margin <= overlay.height
                    ? below.y : Math.max(margin, above.y - picker.height);
        }
        picker.open();
    }

    function pickUnicode(emoji: string) {
        if (picker.inserting)
            picker.emojiInserted(emoji);
        else
            picker.controller.pickUnicode(picker.messageId, emoji);
        picker.close();
    }

    function pickCustom(emojiId: string) {
        picker.controller.pickCustom(picker.messageId, emojiId);
        picker.close();
    }

    objectName: "reactionPicker"
    parent: T.Overlay.overlay
    width: picker.cell * picker.columns + padding * 2
    padding: Theme.spacing * 3
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: {
        picker.controller.customEmoji.load();
        unicodeGrid.currentIndex = 0;
        unicodeGrid.forceActiveFocus();
    }

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.t("chat.reactionPicker.title")
    }

    Column {
        width: parent.width
        spacing: Theme.spacing * 2

        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: I18n.t("chat.reactionPicker.unicodeTitle")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontCaption
            font.weight: Font.DemiBold
        }
        GridView {
            id: unicodeGrid
            objectName: "pickerUnicode"
            width: parent.width
            height: Math.ceil(count / picker.columns) * picker.cell
            cellWidth: picker.cell
            cellHeight: picker.cell
            interactive: false
            activeFocusOnTab: true
            keyNavigationEnabled: true
            model: picker.controller.pickerEmoji
            Accessible.role: Accessible.List
            Accessible.name: I18n.t("chat.reactionPicker.unicodeAria")
            Keys.onReturnPressed: picker.pickUnicode(picker.controller.pickerEmoji[currentIndex])
            Keys.onEnterPressed: picker.pickUnicode(picker.controller.pickerEmoji[currentIndex])
            Keys.onSpacePressed: picker.pickUnicode(picker.controller.pickerEmoji[currentIndex])

            delegate: AbstractButton {
                id: unicodeChoice
                required property string modelData
                required property int index
                objectName: "pickEmoji:" + modelData
                width: picker.cell
                height: picker.cell
                // The grid keeps the keyboard; a click picks at once.
                focusPolicy: Qt.NoFocus
                Accessible.name: I18n.t("chat.reactionPicker.pickEmoji", { "emoji": modelData })
                onHoveredChanged: if (hovered) unicodeGrid.currentIndex = index
                onClicked: picker.pickUnicode(modelData)
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: unicodeChoice.modelData
                    font.pixelSize: Theme.fontTitle
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                // The grid's current choice; Qt 6.4 cannot make a bound
                // highlight component.
                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: unicodeChoice.GridView.isCurrentItem ? Theme.surfaceHover : "transparent"
                    border.width: unicodeChoice.GridView.isCurrentItem && unicodeGrid.activeFocus
                                  ? Theme.focusRingWidth : 0
                    border.color: Theme.focusRing
                }
            }
        }

        Text {
            width: parent.width
            visible: !picker.inserting
            textFormat: Text.PlainText
            text: I18n.t("chat.reactionPicker.customTitle")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontCaption
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            visible: !picker.inserting
                     && (picker.controller.customEmoji.loading || picker.controller.customEmoji.empty)
            textFormat: Text.PlainText
            text: picker.controller.customEmoji.loading ? I18n.t("chat.reactionPicker.loading")
                                                        : I18n.t("chat.reactionPicker.empty")
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
        }
        GridView {
            id: customGrid
            objectName: "pickerCustom"
            width: parent.width
            visible: count > 0 && !picker.inserting
            height: Math.min(Math.ceil(count / picker.columns), 4) * picker.cell
            cellWidth: picker.cell
            cellHeight: picker.cell
            clip: true
            activeFocusOnTab: count > 0
            keyNavigationEnabled: true
            model: picker.controller.customEmoji
            Accessible.role: Accessible.List
            Accessible.name: I18n.t("chat.reactionPicker.customAria")
            Keys.onReturnPressed: (currentItem as AbstractButton)?.clicked()
            Keys.onEnterPressed: (currentItem as AbstractButton)?.clicked()
            Keys.onSpacePressed: (currentItem as AbstractButton)?.clicked()

            delegate: AbstractButton {
                id: customChoice
                required property string emojiId
                required property string imageUrl
                required property string title
                required property int index
                objectName: "pickCustom:" + emojiId
                width: picker.cell
                height: picker.cell
                focusPolicy: Qt.NoFocus
                Accessible.name: I18n.t("chat.reactionPicker.pickEmoji", { "emoji": title })
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: title
                onHoveredChanged: if (hovered) customGrid.currentIndex = index
                onClicked: picker.pickCustom(emojiId)
                contentItem: Image {
                    source: customChoice.imageUrl
                    sourceSize.width: Theme.fontTitle + Theme.spacing * 2
                    sourceSize.height: Theme.fontTitle + Theme.spacing * 2
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: customChoice.GridView.isCurrentItem ? Theme.surfaceHover : "transparent"
                    border.width: customChoice.GridView.isCurrentItem && customGrid.activeFocus
                                  ? Theme.focusRingWidth : 0
                    border.color: Theme.focusRing
                }
            }
        }
    }
}
