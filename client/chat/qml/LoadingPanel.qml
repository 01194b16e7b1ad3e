import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Ui

// Shown while the workspace's first data loads.
Rectangle {
    color: Theme.surface
    Accessible.role: Accessible.StatusBar
    Accessible.name: I18n.t("app.page.loading.title")

    Placeholder {
        anchors.fill: parent
        kicker: I18n.t("app.page.loading.kicker")
        title: I18n.t("app.page.loading.title")
        body: I18n.t("app.page.loading.body")

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: I18n.t("app.page.loading.status")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
        }
    }
}
