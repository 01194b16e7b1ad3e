import QtQuick
import QtQuick.Controls.Basic

// The edit menu of a text input, in the platform's own words for the
// interface language (Qt's texts). Made for one opening and destroyed when
// it closes, so its texts are those of the language of that moment. Secret
// inputs never give their text away.
Menu {
    id: menu
    required property TextInput target
    readonly property bool secret: target.echoMode !== TextInput.Normal
    readonly property bool hasSelection: target.selectedText.length > 0

    padding: Theme.spacing
    onClosed: destroy()

    component EditItem: MenuItem {
        id: item
        implicitHeight: Theme.controlHeight
        leftPadding: Theme.spacing * 3
        rightPadding: Theme.spacing * 3
        Accessible.name: text.replace("&", "")
        // Qt's controls do nothing on a screen reader's press: it clicks here.
        Accessible.onPressAction: if (item.enabled) item.clicked()
        contentItem: Text {
            textFormat: Text.PlainText
            text: item.text.replace("&", "")
            color: item.enabled ? Theme.textPrimary : Theme.textSecondary
            font.pixelSize: Theme.fontBody
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: Theme.radiusSmall
            color: item.highlighted && item.enabled ? Theme.surfaceHover : "transparent"
        }
    }

    EditItem {
        objectName: "cut"
        text: qsTranslate("QLineEdit", "Cu&t")
        enabled: !menu.target.readOnly && !menu.secret && menu.hasSelection
        onTriggered: menu.target.cut()
    }
    EditItem {
        objectName: "copy"
        text: qsTranslate("QLineEdit", "&Copy")
        enabled: !menu.secret && menu.hasSelection
        onTriggered: menu.target.copy()
    }
    EditItem {
        objectName: "paste"
        text: qsTranslate("QLineEdit", "&Paste")
        enabled: !menu.target.readOnly && menu.target.canPaste
        onTriggered: menu.target.paste()
    }
    MenuSeparator {
        topPadding: Theme.spacing
        bottomPadding: Theme.spacing
        contentItem: Rectangle {
            implicitHeight: Theme.borderWidth
            color: Theme.border
        }
    }
    EditItem {
        objectName: "selectAll"
        text: qsTranslate("QLineEdit", "Select All")
        enabled: menu.target.length > 0
        onTriggered: menu.target.selectAll()
    }

    background: Rectangle {
        implicitWidth: Theme.sideColumnWidth
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border
    }
}
