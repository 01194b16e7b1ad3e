import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// Reporting a message, over the whole window while the report dialog of a
// chat controller is open: an optional reason (the controller keeps it
// within its limit), cancel and send. Nothing closes it while the report is
// on its way.
Popup {
    id: popup
    required property ReportDialog dialog

    objectName: "reportDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.dialogWidth, parent ? parent.width - Theme.spacing * 8 : Theme.dialogWidth)
    padding: Theme.spacing * 6
    modal: true
    focus: true
    closePolicy: popup.dialog.submitting ? Popup.NoAutoClose
                                         : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: popup.dialog.open
    onOpened: reason.forceActiveFocus()
    // Escape and the backdrop cancel; the controller closes it otherwise.
    onClosed: popup.dialog.cancel()

    T.Overlay.modal: Rectangle {
        color: Theme.backdrop
    }

    background: Rectangle {
        radius: Theme.radiusLarge
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.t("chat.report.title")
    }

    Column {
        width: parent.width
        spacing: Theme.spacing * 3

        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: I18n.t("chat.report.kicker")
            color: Theme.accentLight
            font.pixelSize: Theme.fontCaption
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: I18n.t("chat.report.title")
            color: Theme.textPrimary
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: I18n.t("chat.report.body")
            color: Theme.textBody
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
        Item {
            width: parent.width
            height: reasonLabel.implicitHeight

            Text {
                id: reasonLabel
                anchors.left: parent.left
                textFormat: Text.PlainText
                text: I18n.t("chat.report.reasonLabel")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                font.weight: Font.DemiBold
            }
            Text {
                anchors.right: parent.right
                textFormat: Text.PlainText
                text: I18n.formatNumber(popup.dialog.reason.length) + " / "
                      + I18n.formatNumber(popup.dialog.maxLength)
                color: Theme.textSecondary
                font.pixelSize: Theme.fontCaption
            }
        }
        TextArea {
            id: reason
            objectName: "reportReason"
            width: parent.width
            height: Theme.controlHeight * 3
            enabled: !popup.dialog.submitting
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: Theme.textPrimary
            font.pixelSize: Theme.fontBody
            placeholderText: I18n.t("chat.report.placeholder")
            // The controller cuts what is over the limit; the area follows.
            text: popup.dialog.reason
            Accessible.name: I18n.t("chat.report.reasonLabel")
            onTextChanged: {
                if (text !== popup.dialog.reason)
                    popup.dialog.reason = text;
            }
            background: Rectangle {
                radius: Theme.radius
                color: Theme.surface
                border.width: reason.activeFocus ? Theme.focusRingWidth : Theme.borderWidth
                border.color: reason.activeFocus ? Theme.focusRing : Theme.border
            }
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.spacing * 2

            Button {
                objectName: "reportCancel"
                enabled: !popup.dialog.submitting
                text: I18n.t("common.cancel")
                Accessible.name: text
                onClicked: popup.dialog.cancel()
            }
            Button {
                objectName: "reportSubmit"
                enabled: !popup.dialog.submitting
                text: popup.dialog.submitting ? I18n.t("chat.report.submitting") : I18n.t("chat.report.submit")
                Accessible.name: text
                onClicked: popup.dialog.submit()
            }
        }
    }
}
