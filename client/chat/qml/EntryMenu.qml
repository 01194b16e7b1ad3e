import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// A menu of the sidebar built from its entries (SidebarMenuEntry values):
// a gap between groups, disabled entries shown but not chosen.
// `hidden` names actions whose screens do not exist yet; they are left out
// rather than shown dead.
Menu {
    id: menu
    required property var entries
    property var hidden: []
    signal chosen(int action)

    // The entries without the hidden ones, and without the gaps that would
    // then stand at an end or next to each other.
    readonly property var shown: {
        const kept = [];
        for (const entry of entries) {
            if (entry.separator) {
                if (kept.length > 0 && !kept[kept.length - 1].separator)
                    kept.push(entry);
            } else if (hidden.indexOf(entry.action) < 0) {
                kept.push(entry);
            }
        }
        while (kept.length > 0 && kept[kept.length - 1].separator)
            kept.pop();
        return kept;
    }

    Instantiator {
        model: menu.shown
        delegate: MenuItem {
            required property var modelData
            readonly property bool separator: modelData.separator
            height: separator ? Theme.spacing * 2 : implicitHeight
            enabled: !separator && modelData.enabled
            text: separator ? "" : I18n.t(modelData.textKey)
            onTriggered: menu.chosen(modelData.action)  // qmllint disable unqualified
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
