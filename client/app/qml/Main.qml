import QtQuick
import Parlevo.App
import Parlevo.Desktop
import Parlevo.Ui

// The window's content: title bar, connection banner, the stage, then the
// dialogs and toasts that float above everything.
Rectangle {
    id: root
    color: Theme.surface

    DesktopTitleBar {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    Item {
        id: stage
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom

        ScreenLoader {
            anchors.fill: parent
            wanted: AppRoot.stage === "login"
            screen: Qt.resolvedUrl("../login/qml/LoginScreen.qml")
            stateName: "form"
            stateObject: AppRoot.loginForm
        }

        ScreenLoader {
            anchors.fill: parent
            wanted: AppRoot.stage === "main"
            screen: AppRoot.workspaceView
            stateName: "workspace"
            stateObject: AppRoot.workspace
        }

        ConnectionBanner {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Theme.spacing * 3
            model: AppRoot.banner
            visible: AppRoot.signedIn && model.visible
        }
    }

    ExternalLinkDialog {
        store: AppRoot.externalLinks
    }

    ToastStack {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing * 4
        model: AppRoot.toasts
    }
}
