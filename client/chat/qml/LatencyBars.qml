import QtQuick
import Parlevo.Chat
import Parlevo.Ui

// Four signal bars for the live connection.
Row {
    id: bars
    required property LatencyView latency
    spacing: 2
    Accessible.role: Accessible.Indicator
    Accessible.name: latency.tooltip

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
            color: index >= bars.latency.bars ? Theme.border  // qmllint disable unqualified
                 : bars.latency.variant === LatencyView.Offline ? Theme.danger  // qmllint disable unqualified
                 : bars.latency.variant === LatencyView.Online ? Theme.success : Theme.textSecondary  // qmllint disable unqualified
        }
    }

    HoverHandler {
        id: hover
    }
    ThemedToolTip {
        visible: hover.hovered
        text: bars.latency.tooltip
    }
}
