import QtQuick
import Parlevo.App
import Parlevo.Desktop
import Parlevo.Ui

// The frameless window's bar: brand and drag area, then the window buttons.
Rectangle {
    id: bar
    height: Theme.titleBarHeight
    color: Theme.surfaceSunken

    WindowDragTracker {
        id: drag
    }

    MouseArea {
        anchors.fill: parent
        enabled: DesktopBridge.isDesktopRuntime
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        onPressed: mouse => drag.press(mouse.x, mouse.y)
        onPositionChanged: mouse => {
            if (pressed && drag.move(mouse.x, mouse.y))
                DesktopBridge.startWindowDrag();
        }
        onReleased: drag.release()
        onExited: drag.release()
        onDoubleClicked: DesktopBridge.toggleMaximizeWindow()
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing * 3
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing * 2

        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "asset:/assets/logo.svg"
            sourceSize.width: Theme.brandMarkSize
            sourceSize.height: Theme.brandMarkSize
            width: Theme.brandMarkSize
            height: Theme.brandMarkSize
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "Parlevo"
            color: Theme.textPrimary
            font.pixelSize: Theme.fontBody
            font.weight: Font.DemiBold
        }
    }

    Row {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: DesktopBridge.isDesktopRuntime

        WindowButton {
            label: "Küçült"
            icon: "minimize"
            onActivated: DesktopBridge.minimizeWindow()
        }
        WindowButton {
            label: DesktopBridge.windowMaximized ? "Eski boyuta getir" : "Büyüt"
            icon: DesktopBridge.windowMaximized ? "restore" : "maximize"
            onActivated: DesktopBridge.toggleMaximizeWindow()
        }
        WindowButton {
            label: "Kapat"
            icon: "close"
            danger: true
            onActivated: DesktopBridge.closeWindow()
        }
    }
}
