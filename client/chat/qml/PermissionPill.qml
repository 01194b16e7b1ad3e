import QtQuick
import Parlevo.App
import Parlevo.Ui

// One permission of a rule: its label and whether the rule allows it,
// denies it or leaves it unset. A click, Enter or Space asks to move it on;
// the editor decides to what.
Rectangle {
    id: pill
    required property string label
    // 0 unset, 1 allowed, 2 denied.
    required property int pillState
    signal activated

    readonly property color tone: pillState === 1 ? Theme.success
                                : pillState === 2 ? Theme.danger : Theme.textSecondary
    readonly property string stateName: pillState === 1 ? I18n.t("serverSettings.permissions.allowState")
                                      : pillState === 2 ? I18n.t("serverSettings.permissions.denyState")
                                      : I18n.t("common.none")

    implicitWidth: content.implicitWidth + Theme.spacing * 6
    implicitHeight: Theme.controlHeight - Theme.spacing * 2
    radius: height / 2
    color: area.containsMouse ? Theme.surfaceHover : Theme.surface
    border.width: activeFocus ? Theme.focusRingWidth : Theme.borderWidth
    border.color: activeFocus ? Theme.focusRing : pillState === 0 ? Theme.border : tone
    opacity: enabled ? 1 : 0.5
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label + ": " + stateName
    Accessible.onPressAction: pill.activated()
    Keys.onReturnPressed: pill.activated()
    Keys.onSpacePressed: pill.activated()

    Row {
        id: content
        anchors.centerIn: parent
        spacing: Theme.spacing * 2
        Text {
            textFormat: Text.PlainText
            text: pill.label
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
        }
        Text {
            textFormat: Text.PlainText
            text: pill.pillState === 1 ? I18n.t("serverSettings.permissions.allow")
                : pill.pillState === 2 ? I18n.t("serverSettings.permissions.deny") : "+"
            color: pill.tone
            font.pixelSize: Theme.fontSmall
            font.weight: Font.DemiBold
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: pill.activated()
    }
}
