import QtQuick
import QtQuick.Controls.Basic
import Parlevo.Ui

// A settings page taller than its room: it scrolls, and keeps the control
// that takes the keyboard focus in sight, so tabbing through never leaves
// the user on something hidden.
Flickable {
    id: area
    default property alias content: body.data
    property alias spacing: body.spacing
    // What the scroll bar is named for assistive technology.
    required property string title

    contentWidth: width
    contentHeight: body.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        Accessible.name: area.title
    }

    function reveal(item: Item) {
        if (item === null || !area.visible)
            return;
        let ancestor = item;
        while (ancestor !== null && ancestor !== body)
            ancestor = ancestor.parent;
        if (ancestor === null)
            return;
        const top = item.mapToItem(body, 0, 0).y;
        if (top < contentY)
            contentY = Math.max(0, top - Theme.spacing * 2);
        else if (top + item.height > contentY + height)
            contentY = Math.max(0, Math.min(top + item.height + Theme.spacing * 2, contentHeight) - height);
    }

    Connections {
        target: area.Window.window
        function onActiveFocusItemChanged() {
            area.reveal(area.Window.activeFocusItem);
        }
    }

    Column {
        id: body
        width: area.width - Theme.spacing * 4
    }
}
