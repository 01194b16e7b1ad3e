import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// Creating invites, the latest link and, for those who manage invites, the
// history. The history loads each time the tab opens.
SettingsScroll {
    id: tab
    required property ServerInvites invites
    title: I18n.t("serverSettings.nav.invites")
    spacing: Theme.spacing * 4

    onVisibleChanged: {
        if (visible)
            invites.load();
    }

    // A button that copies and reads "Copied" for a while.
    component CopyButton: Button {
        property string label
        property bool copied: false
        text: copied ? I18n.t("serverSettings.invites.copied") : label
        Accessible.name: text
    }

    SectionHeading {
        width: parent.width
        kicker: I18n.t("serverSettings.header.invitesKicker")
        title: I18n.t("serverSettings.header.invitesTitle")
        subtitle: I18n.t("serverSettings.header.invitesBody")
    }

    SettingsCard {
        objectName: "inviteCreateCard"
        title: I18n.t("serverSettings.invites.createTitle")
        body: tab.invites.body
        chip: tab.invites.accessChip
        Text {
            width: parent.width
            visible: !tab.invites.offersPermanent
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.invites.permissionHint")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
        Switch {
            id: permanentSwitch
            objectName: "invitesPermanent"
            width: parent.width
            padding: 0
            spacing: Theme.spacing * 3
            visible: tab.invites.offersPermanent
            enabled: !tab.invites.creating
            checked: tab.invites.permanent
            text: I18n.t("serverSettings.invites.unlimitedTitle")
            Accessible.name: text
            Accessible.description: I18n.t("serverSettings.invites.unlimitedBody")
            onToggled: tab.invites.permanent = checked
            contentItem: Column {
                leftPadding: permanentSwitch.indicator.width + permanentSwitch.spacing
                Text {
                    width: permanentSwitch.width - permanentSwitch.indicator.width - permanentSwitch.spacing
                    textFormat: Text.PlainText
                    text: permanentSwitch.text
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideRight
                }
                Text {
                    width: permanentSwitch.width - permanentSwitch.indicator.width - permanentSwitch.spacing
                    textFormat: Text.PlainText
                    text: I18n.t("serverSettings.invites.unlimitedBody")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                }
            }
        }
        Button {
            objectName: "createInvite"
            visible: tab.invites.canCreate
            enabled: !tab.invites.creating
            text: tab.invites.createButtonText
            Accessible.name: text
            Accessible.onPressAction: tab.invites.submitCreate()
            onClicked: tab.invites.submitCreate()
        }
    }

    SettingsCard {
        objectName: "latestInvite"
        visible: tab.invites.hasLatest
        title: I18n.t("serverSettings.invites.latestLabel")
        Text {
            objectName: "latestCode"
            width: parent.width
            textFormat: Text.PlainText
            text: tab.invites.latestCode
            color: Theme.textPrimary
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: tab.invites.latestLink
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideMiddle
        }
        Row {
            spacing: Theme.spacing * 2
            CopyButton {
                objectName: "latestCopyLink"
                label: I18n.t("serverSettings.invites.copyLink")
                copied: tab.invites.latestLinkCopied
                Accessible.onPressAction: tab.invites.copyLatestLink()
                onClicked: tab.invites.copyLatestLink()
            }
            CopyButton {
                objectName: "latestCopyCode"
                label: I18n.t("serverSettings.invites.copyCode")
                copied: tab.invites.latestCodeCopied
                Accessible.onPressAction: tab.invites.copyLatestCode()
                onClicked: tab.invites.copyLatestCode()
            }
        }
    }

    SettingsCard {
        objectName: "inviteHistory"
        visible: tab.invites.canManage
        title: I18n.t("serverSettings.invites.historyTitle")
        body: I18n.t("serverSettings.invites.historyBody")
        Text {
            width: parent.width
            visible: tab.invites.loading || historyRows.count === 0
            textFormat: Text.PlainText
            text: tab.invites.loading ? I18n.t("serverSettings.invites.loading") : I18n.t("serverSettings.invites.empty")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
        }
        Repeater {
            id: historyRows
            model: tab.invites.history
            // qmllint disable unqualified
            delegate: Rectangle {
                id: entry
                required property string inviteId
                required property string code
                required property string link
                required property string createdBy
                required property string status
                required property string uses
                required property string createdAt
                required property bool linkCopied
                required property bool codeCopied
                required property bool deleting
                objectName: "invite:" + code
                width: parent ? parent.width : 0
                height: entryColumn.implicitHeight + Theme.spacing * 6
                radius: Theme.radius
                color: Theme.surfaceRaised
                border.width: Theme.borderWidth
                border.color: Theme.border

                Column {
                    id: entryColumn
                    x: Theme.spacing * 3
                    y: Theme.spacing * 3
                    width: entry.width - Theme.spacing * 6
                    spacing: Theme.spacing
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: entry.code
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Flow {
                        width: parent.width
                        spacing: Theme.spacing * 4
                        Repeater {
                            model: [entry.createdBy, entry.status, entry.uses, entry.createdAt]
                            delegate: Text {
                                required property string modelData
                                textFormat: Text.PlainText
                                text: modelData
                                color: Theme.textBody
                                font.pixelSize: Theme.fontSmall
                            }
                        }
                    }
                    Row {
                        topPadding: Theme.spacing
                        spacing: Theme.spacing * 2
                        CopyButton {
                            label: I18n.t("serverSettings.invites.copyLink")
                            copied: entry.linkCopied
                            Accessible.onPressAction: tab.invites.copyLink(entry.inviteId)
                            onClicked: tab.invites.copyLink(entry.inviteId)
                        }
                        CopyButton {
                            label: I18n.t("serverSettings.invites.copyCode")
                            copied: entry.codeCopied
                            Accessible.onPressAction: tab.invites.copyCode(entry.inviteId)
                            onClicked: tab.invites.copyCode(entry.inviteId)
                        }
                        Button {
                            objectName: "deleteInvite:" + entry.code
                            enabled: !entry.deleting
                            text: entry.deleting ? I18n.t("serverSettings.invites.deleteBusy") : I18n.t("serverSettings.invites.delete")
                            Accessible.name: text
                            Accessible.onPressAction: tab.invites.submitDelete(entry.inviteId)
                            onClicked: tab.invites.submitDelete(entry.inviteId)
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
