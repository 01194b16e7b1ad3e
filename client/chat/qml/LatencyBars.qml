import QtQuick
import Parlevo.Ui

// Four signal bars for the live connection.
Row {
    id: bars
    required property int lit
    required property string variant
    required property string tooltip
    spacing: 2
    Accessible.role: Accessible.Indicator
    Accessible.name: tooltip

    Repeater {
        model: 4
        // The delegate reaches the view's ids; Qt 6.4's linter cannot follow a
        // delegate's scope outwards (marked lines).
        delegate: Rectangle {
            required property int index
            anchors.bottom: parent.bottom
            width: Theme.spacing
            height: Theme.spacing * (index + 1.5)
            radius: 1
            color: index >= bars.lit ? Theme.border  // qmllint disable unqualified
                 : bars.variant === "offline" ? Theme.danger
                 : bars.variant === "online" ? Theme.success : Theme.textSecondary
        }
    }

    HoverHandler {
        id: hover
    }
    ThemedToolTip {
        visible: hover.hovered
        text: bars.tooltip
    }
}
