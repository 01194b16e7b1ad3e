import QtQuick
import QtQuick.Controls.Basic
import Parlevo.Ui

// A labelled input with one line under it: the hint, or why the field was
// refused. The value lives in the form; the input only reports edits.
Column {
    id: field

    required property string label
    property string value
    property string placeholder
    property string hint
    // Undefined while the field is fine; a text (possibly empty) once refused.
    property var error
    property bool secret: false
    property int maximumLength: 32767
    property int inputMethodHints: Qt.ImhNone
    property alias input: input

    readonly property bool marked: error !== undefined
    readonly property string note: marked && error.length > 0 ? error : hint

    signal edited(string text)

    spacing: Theme.spacing * 1.5

    Text {
        width: field.width
        textFormat: Text.PlainText
        text: field.label
        color: field.marked ? Theme.danger : Theme.textPrimary
        font.pixelSize: Theme.fontSmall
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    TextField {
        id: input
        width: field.width
        text: field.value
        placeholderText: field.placeholder
        placeholderTextColor: Theme.textSecondary
        echoMode: field.secret ? TextInput.Password : TextInput.Normal
        maximumLength: field.maximumLength
        inputMethodHints: field.inputMethodHints
        color: Theme.textPrimary
        selectionColor: Theme.accent
        selectedTextColor: Theme.textOnAccent
        font.pixelSize: Theme.fontBody
        leftPadding: Theme.spacing * 3
        rightPadding: Theme.spacing * 3
        topPadding: Theme.spacing * 2
        bottomPadding: Theme.spacing * 2

        Accessible.name: field.label
        Accessible.description: field.note

        // Whatever the form makes of the text (the username is lower-cased)
        // comes back through the value binding and moves the cursor to the
        // end; the typing position is put back. When the form's value stays
        // as it was ("A" typed over a selected "a"), nothing comes back, so
        // the field takes the value again itself, binding included.
        onTextEdited: {
            const cursor = cursorPosition;
            field.edited(text);
            if (text !== field.value)
                text = Qt.binding(() => field.value);
            cursorPosition = Math.min(cursor, length);
        }

        Keys.onMenuPressed: editMenu.openAtCursor()

        TextEditMenuArea {
            id: editMenu
            target: input
        }

        ThemedToolTip {
            visible: input.hovered && field.hint.length > 0
            text: field.hint
        }

        background: Rectangle {
            implicitHeight: Theme.controlHeight
            radius: Theme.radius
            color: Theme.surfaceSunken
            border.width: input.activeFocus ? Theme.focusRingWidth : Theme.borderWidth
            border.color: field.marked ? Theme.danger : input.activeFocus ? Theme.focusRing : Theme.border
        }
    }

    Text {
        width: field.width
        visible: text.length > 0
        textFormat: Text.PlainText
        text: field.note
        color: field.marked ? Theme.danger : Theme.textBody
        font.pixelSize: Theme.fontSmall
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
