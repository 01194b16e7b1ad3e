import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The server's emoji catalogue: adding one from a picture and a name, and
// renaming or deleting the server's own ones. Those of other servers are
// listed apart and only shown. The catalogue loads each time the tab opens.
SettingsScroll {
    id: tab
    required property ServerEmojis emojis
    // The emoji whose deletion waits for a second yes.
    property string confirmingId: ""
    title: I18n.t("serverSettings.nav.emojis")
    spacing: Theme.spacing * 4

    onVisibleChanged: {
        if (visible)
            emojis.load();
        confirmingId = "";
    }

    FileDialog {
        id: chooser
        objectName: "emojiChooser"
        parentWindow: tab.Window.window
        title: tab.emojis.fileButtonText
        fileMode: FileDialog.OpenFile
        nameFilters: tab.emojis.nameFilters
        onAccepted: tab.emojis.chooseFile(selectedFile)
    }

    SectionHeading {
        width: parent.width
        kicker: I18n.t("serverSettings.header.emojisKicker")
        title: I18n.t("serverSettings.header.emojisTitle")
        subtitle: I18n.t("serverSettings.header.emojisBody")
    }

    SettingsCard {
        objectName: "emojiCreateCard"
        title: I18n.t("serverSettings.emojis.createTitle")
        body: I18n.t("serverSettings.emojis.createBody")
        chip: I18n.t("serverSettings.emojis.createChip")
        Text {
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.emojis.nameLabel")
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
            font.weight: Font.DemiBold
        }
        TextField {
            objectName: "emojiName"
            width: Math.min(parent.width, Theme.dialogWidth)
            text: tab.emojis.draftName
            maximumLength: tab.emojis.nameLimit
            placeholderText: I18n.t("serverSettings.emojis.namePlaceholder")
            enabled: tab.emojis.canEdit && !tab.emojis.creating
            Accessible.name: I18n.t("serverSettings.emojis.nameLabel")
            onTextEdited: tab.emojis.setDraftName(text)
            Keys.onReturnPressed: tab.emojis.submitCreate()
            Keys.onEnterPressed: tab.emojis.submitCreate()
        }
        Text {
            textFormat: Text.PlainText
            text: I18n.t("serverSettings.emojis.fileLabel")
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
            font.weight: Font.DemiBold
        }
        Row {
            width: parent.width
            spacing: Theme.spacing * 3
            Button {
                id: fileButton
                objectName: "emojiFile"
                enabled: tab.emojis.canEdit && !tab.emojis.creating
                text: tab.emojis.fileButtonText
                Accessible.name: text
                Accessible.onPressAction: chooser.open()
                onClicked: chooser.open()
            }
            Text {
                anchors.verticalCenter: fileButton.verticalCenter
                width: parent.width - fileButton.width - parent.spacing
                textFormat: Text.PlainText
                text: tab.emojis.fileText
                color: tab.emojis.fileName !== "" ? Theme.textPrimary : Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideMiddle
            }
        }
        Row {
            spacing: Theme.spacing * 2
            Button {
                objectName: "emojiCreate"
                enabled: tab.emojis.canEdit && !tab.emojis.busy
                text: tab.emojis.createButtonText
                Accessible.name: text
                Accessible.onPressAction: tab.emojis.submitCreate()
                onClicked: tab.emojis.submitCreate()
            }
            Button {
                enabled: !tab.emojis.creating
                text: I18n.t("serverSettings.emojis.clear")
                Accessible.name: text
                Accessible.onPressAction: tab.emojis.clearForm()
                onClicked: tab.emojis.clearForm()
            }
        }
    }

    // One emoji: its picture, name and kind; the server's own can be renamed
    // and deleted.
    // qmllint disable unqualified
    component EmojiCard: Rectangle {
        id: card
        required property string emojiId
        required property string name
        required property string imageUrl
        required property string kind
        required property string source
        required property bool busy
        property bool editable: false
        width: Theme.sideColumnWidth
        height: cardColumn.implicitHeight + Theme.spacing * 6
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border

        Column {
            id: cardColumn
            x: Theme.spacing * 3
            y: Theme.spacing * 3
            width: card.width - Theme.spacing * 6
            spacing: Theme.spacing * 2
            Row {
                width: parent.width
                spacing: Theme.spacing * 3
                // A well for the picture while it loads.
                Rectangle {
                    id: picture
                    width: Theme.controlHeight
                    height: width
                    radius: Theme.radiusSmall
                    color: Theme.surface
                    Image {
                        anchors.fill: parent
                        source: card.imageUrl
                        sourceSize.width: Theme.controlHeight
                        sourceSize.height: Theme.controlHeight
                        asynchronous: true
                        fillMode: Image.PreserveAspectFit
                        Accessible.role: Accessible.Graphic
                        Accessible.name: card.name
                    }
                }
                Column {
                    width: parent.width - picture.width - parent.spacing
                    anchors.verticalCenter: picture.verticalCenter
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: ":" + card.name + ":"
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: card.source !== "" ? card.kind + " · " + card.source : card.kind
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                        elide: Text.ElideRight
                    }
                }
            }
            TextField {
                id: nameField
                objectName: "emojiRename:" + card.name
                visible: card.editable
                width: parent.width
                text: card.name
                maximumLength: tab.emojis.nameLimit
                enabled: !tab.emojis.busy
                Accessible.name: I18n.t("serverSettings.emojis.editName")
                Keys.onReturnPressed: tab.emojis.submitRename(card.emojiId, text)
                Keys.onEnterPressed: tab.emojis.submitRename(card.emojiId, text)
            }
            Text {
                width: parent.width
                visible: tab.confirmingId === card.emojiId
                textFormat: Text.PlainText
                text: tab.emojis.deleteQuestion(card.name)
                color: Theme.warning
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
            }
            Flow {
                width: parent.width
                visible: card.editable
                spacing: Theme.spacing * 2
                Button {
                    visible: tab.confirmingId !== card.emojiId
                    enabled: !tab.emojis.busy
                    text: card.busy ? I18n.t("serverSettings.emojis.saveBusy") : I18n.t("serverSettings.emojis.save")
                    Accessible.name: I18n.t("serverSettings.emojis.save") + " " + card.name
                    Accessible.onPressAction: tab.emojis.submitRename(card.emojiId, nameField.text)
                    onClicked: tab.emojis.submitRename(card.emojiId, nameField.text)
                }
                Button {
                    objectName: "emojiDelete:" + card.name
                    visible: tab.confirmingId !== card.emojiId
                    enabled: !tab.emojis.busy
                    text: I18n.t("serverSettings.emojis.delete")
                    Accessible.name: text + " " + card.name
                    Accessible.onPressAction: tab.confirmingId = card.emojiId
                    onClicked: tab.confirmingId = card.emojiId
                }
                Button {
                    visible: tab.confirmingId === card.emojiId
                    text: I18n.t("common.cancel")
                    Accessible.name: text
                    Accessible.onPressAction: tab.confirmingId = ""
                    onClicked: tab.confirmingId = ""
                }
                Button {
                    objectName: "emojiConfirmDelete:" + card.name
                    visible: tab.confirmingId === card.emojiId
                    enabled: !tab.emojis.busy
                    text: card.busy ? I18n.t("serverSettings.emojis.deleteBusy") : I18n.t("common.delete")
                    Accessible.name: text + " " + card.name
                    Accessible.onPressAction: tab.emojis.submitDelete(card.emojiId)
                    onClicked: tab.emojis.submitDelete(card.emojiId)
                }
            }
        }
    }

    // qmllint enable unqualified
    SettingsCard {
        objectName: "emojiCatalogue"
        title: I18n.t("serverSettings.emojis.catalogTitle")
        body: I18n.t("serverSettings.emojis.catalogBody")
        Text {
            width: parent.width
            visible: tab.emojis.loading || localRows.count === 0
            textFormat: Text.PlainText
            text: tab.emojis.loading ? I18n.t("serverSettings.emojis.loading") : I18n.t("serverSettings.emojis.empty")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSmall
        }
        Flow {
            width: parent.width
            spacing: Theme.spacing * 3
            Repeater {
                id: localRows
                model: tab.emojis.local
                // qmllint disable unqualified
                delegate: EmojiCard {
                    editable: tab.emojis.canEdit
                }
                // qmllint enable unqualified
            }
        }
    }

    SettingsCard {
        visible: externalRows.count > 0
        title: I18n.t("serverSettings.emojis.externalTitle")
        body: I18n.t("serverSettings.emojis.externalBody")
        chip: I18n.t("serverSettings.emojis.externalChip")
        Flow {
            width: parent.width
            spacing: Theme.spacing * 3
            Repeater {
                id: externalRows
                model: tab.emojis.external
                delegate: EmojiCard {
                }
            }
        }
    }
}
