import QtQuick
import Parlevo.Core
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

        Loader {
            anchors.fill: parent
            active: AppRoot.stage === "login" && AppRoot.loginForm !== null
            sourceComponent: Component {
                LoginScreen {
                    form: AppRoot.loginForm
                }
            }
        }

        Loader {
            id: workspaceLoader
            anchors.fill: parent

            function reload() {
                if (AppRoot.stage === "main" && AppRoot.workspace)
                    setSource(AppRoot.workspaceView, { "workspace": AppRoot.workspace });
                else
                    source = "";
            }

            Component.onCompleted: reload()
            Connections {
                target: AppRoot
                function onWorkspaceChanged() { workspaceLoader.reload(); }
                function onStageChanged() { workspaceLoader.reload(); }
            }
        }

        ConnectionBanner {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Theme.spacing * 3
            model: AppRoot.banner
            visible: AppRoot.signedIn && AppRoot.banner.visible
        }
    }

    ToastStack {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing * 4
        model: AppRoot.toasts
    }
}
