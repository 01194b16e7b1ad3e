import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The server's look, name and summary. The settings say what may change and
// what every label reads; a saved name closes the dialog.
SettingsScroll {
    id: tab
    required property GeneralSettings general
    // Which picture the chooser is open for.
    property bool choosingIcon: true
    title: I18n.t("serverSettings.nav.general")
    spacing: Theme.spacing * 4

    function choose(icon: bool) {
        choosingIcon = icon;
        chooser.open();
    }

    FileDialog {
        id: chooser
        objectName: "pictureChooser"
        parentWindow: tab.Window.window
        title: tab.choosingIcon ? tab.general.iconButtonText : tab.general.backgroundButtonText
        fileMode: FileDialog.OpenFile
        nameFilters: tab.general.nameFilters
        onAccepted: {
            if (tab.choosingIcon)
                tab.general.submitIcon(selectedFile);
            else
                tab.general.submitBackground(selectedFile);
        }
    }

    SectionHeading {
        width: parent.width
        kicker: I18n.t("serverSettings.general.headerKicker")
        title: I18n.t("serverSettings.general.title")
        subtitle: I18n.t("serverSettings.general.body")
    }

    // The banner (or a plain card) with the icon and the name on it.
    Rectangle {
        id: banner
        objectName: "appearanceCard"
        width: parent.width
        height: Theme.railHeight * 5 / 2
        radius: Theme.radiusLarge
        clip: true
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.bannerTop
            }
            GradientStop {
                position: 1
                color: Theme.bannerBottom
            }
        }
        border.width: Theme.borderWidth
        border.color: Theme.border
        Accessible.role: Accessible.Graphic
        Accessible.name: tab.general.serverName

        Image {
            anchors.fill: parent
            visible: tab.general.backgroundUrl !== "" && status === Image.Ready
            source: tab.general.backgroundUrl
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
        }
        Rectangle {
            anchors.fill: parent
            visible: tab.general.backgroundUrl !== ""
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "transparent"
                }
                GradientStop {
                    position: 1
                    color: Theme.backdrop
                }
            }
        }
        PersonAvatar {
            id: avatar
            objectName: "serverAvatar"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing * 5
            size: Theme.railHeight
            imageUrl: tab.general.iconUrl
            initial: tab.general.initials
        }
        Column {
            anchors.left: avatar.right
            anchors.right: parent.right
            anchors.verticalCenter: avatar.verticalCenter
            anchors.leftMargin: Theme.spacing * 4
            anchors.rightMargin: Theme.spacing * 5
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: I18n.t("serverSettings.general.bannerKicker")
                color: Theme.accentLight
                font.pixelSize: Theme.fontCaption
                font.weight: Font.DemiBold
                font.capitalization: Font.AllUppercase
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: tab.general.serverName
                color: Theme.textPrimary
                font.pixelSize: Theme.fontHeadline
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }

    SettingsCard {
        title: I18n.t("serverSettings.general.appearanceTitle")
        body: I18n.t("serverSettings.general.appearanceBody") + " " + I18n.t("serverSettings.general.bannerBody")
        Flow {
            width: parent.width
            spacing: Theme.spacing * 2
            Button {
                objectName: "iconButton"
                enabled: tab.general.canEdit && !tab.general.busy
                text: tab.general.iconButtonText
                Accessible.name: text
                Accessible.onPressAction: tab.choose(true)
                onClicked: tab.choose(true)
            }
            Button {
                objectName: "removeIconButton"
                enabled: tab.general.canRemoveIcon
                text: I18n.t("serverSettings.general.removeIcon")
                Accessible.name: text
                Accessible.onPressAction: tab.general.submitRemoveIcon()
                onClicked: tab.general.submitRemoveIcon()
            }
            Button {
                objectName: "backgroundButton"
                enabled: tab.general.canEdit && !tab.general.busy
                text: tab.general.backgroundButtonText
                Accessible.name: text
                Accessible.onPressAction: tab.choose(false)
                onClicked: tab.choose(false)
            }
            Button {
                objectName: "removeBackgroundButton"
                enabled: tab.general.canRemoveBackground
                text: I18n.t("serverSettings.general.removeBackground")
                Accessible.name: text
                Accessible.onPressAction: tab.general.submitRemoveBackground()
                onClicked: tab.general.submitRemoveBackground()
            }
        }
    }

    SettingsCard {
        title: I18n.t("serverSettings.general.identityTitle")
        body: I18n.t("serverSettings.general.identityBody")
        chip: tab.general.chipText
        Text {
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.general.nameLabel")
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
            font.weight: Font.DemiBold
        }
        TextField {
            objectName: "serverNameField"
            width: Math.min(parent.width, Theme.dialogWidth)
            text: tab.general.name
            maximumLength: tab.general.nameLimit
            readOnly: !tab.general.canEdit
            Accessible.name: I18n.t("serverSettings.general.nameLabel")
            onTextEdited: tab.general.setName(text)
            Keys.onReturnPressed: tab.general.submitSave()
            Keys.onEnterPressed: tab.general.submitSave()
        }
    }

    SettingsCard {
        title: I18n.t("serverSettings.general.summaryTitle")
        body: I18n.t("serverSettings.general.summaryBody")
        Grid {
            width: parent.width
            columns: 2
            columnSpacing: Theme.spacing * 6
            rowSpacing: Theme.spacing * 2
            Repeater {
                model: [
                    [I18n.t("serverSettings.general.memberLabel"), tab.general.memberCountText],
                    [I18n.t("serverSettings.general.ownershipLabel"), tab.general.ownershipText],
                    [I18n.t("serverSettings.general.createdAtLabel"), tab.general.createdText],
                    [I18n.t("serverSettings.general.appearanceLabel"), tab.general.appearanceText]
                ]
                // qmllint disable unqualified
                delegate: Column {
                    required property var modelData
                    width: (tab.width - Theme.spacing * 20) / 2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData[0] + ": " + modelData[1]
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: parent.modelData[0]
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: parent.modelData[1]
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        elide: Text.ElideRight
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    Button {
        objectName: "saveGeneral"
        enabled: tab.general.canSave
        text: tab.general.saving ? I18n.t("serverSettings.general.saveBusy") : I18n.t("serverSettings.general.save")
        Accessible.name: text
        Accessible.onPressAction: tab.general.submitSave()
        onClicked: tab.general.submitSave()
    }
}
