import QtQuick
import QtQuick.Controls.Basic

// Gives its text input the edit menu: a secondary click opens it at the
// pointer; openAtCursor() (for the menu key) opens it at the cursor. Text
// inputs are the only place the application offers a context menu.
Item {
    id: area
    required property TextInput target
    // The open menu, if any.
    property Menu menu: null

    anchors.fill: target

    function open(x: real, y: real) {
        if (area.menu)
            area.menu.close();
        area.target.forceActiveFocus();
        area.menu = menuComponent.createObject(area.target, { "target": area.target }) as Menu;
        area.menu.popup(area.target, x, y);
    }

    function openAtCursor() {
        const cursor = area.target.cursorRectangle;
        area.open(cursor.x, cursor.y + cursor.height);
    }

    Component {
        id: menuComponent
        TextEditMenu {}
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => area.open(point.position.x, point.position.y)
    }
}
