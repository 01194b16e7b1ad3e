import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// One message's files: an image as a thumbnail that opens the preview,
// any other file as a tile with its name, size and a save button. A
// thumbnail starts from the stored address and moves to the access address
// once the files' controller has it.
Item {
    id: tiles
    required property MessageFiles files
    required property string messageId
    // The message's `attachments` role.
    required property var attachments
    // An image tile was activated: the owner shows the preview.
    signal previewRequested(var attachment)

    // As a script array: the linter reads QStringList without its methods.
    readonly property var savingIds: files.savingIds
    property real topPadding: 0
    readonly property int thumbnailWidth: Theme.controlHeight * 6
    readonly property int thumbnailHeight: Theme.controlHeight * 4
    readonly property int captionHeight: Theme.fontCaption + Theme.spacing * 3
    readonly property int fileTileHeight: Theme.controlHeight + Theme.spacing * 4
    readonly property bool hasImage: attachments.some(attachment => attachment.isImage)

    // The first line of tiles from the start: a row is laid out as soon as
    // it is made, before the tiles are placed. More lines grow it afterwards.
    implicitHeight: topPadding + Math.max(flow.implicitHeight,
                                          hasImage ? thumbnailHeight + captionHeight : fileTileHeight)
    Accessible.role: Accessible.Grouping
    Accessible.name: I18n.t("chat.attachmentsAria")

    Flow {
        id: flow
        y: tiles.topPadding
        width: tiles.width
        spacing: Theme.spacing * 2

        // A tile's kind is chosen by a Loader, whose components Qt 6.4 cannot
        // bind to the delegate; its linter then cannot follow them out to the
        // delegate's ids.
        // qmllint disable unqualified
        Repeater {
            model: tiles.attachments

            Loader {
                id: tile
                required property var modelData
                sourceComponent: modelData.isImage ? imageTile : fileTile

                Component {
                    id: imageTile

                    AbstractButton {
                        id: thumbnail
                        objectName: "attachment:" + tile.modelData.id
                        // Asked for when the tile is made; its answer is dropped
                        // with the tile.
                        property AttachmentAddress address: null
                        readonly property alias imageStatus: picture.status
                        width: tiles.thumbnailWidth
                        height: tiles.thumbnailHeight + tiles.captionHeight
                        hoverEnabled: true
                        Accessible.name: I18n.t("chat.imagePreviewButtonAria", { "fileName": tile.modelData.fileName })
                        Component.onCompleted: address = tiles.files.address(tiles.messageId, tile.modelData.id,
                                                                             tile.modelData.url)
                        onClicked: tiles.previewRequested(tile.modelData)
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()

                        background: Rectangle {
                            radius: Theme.radius
                            color: Theme.surfaceRaised
                            border.width: thumbnail.visualFocus ? Theme.focusRingWidth : Theme.borderWidth
                            border.color: thumbnail.visualFocus ? Theme.focusRing
                                                                : thumbnail.hovered ? Theme.accent : Theme.border
                        }
                        // The parts have ids, which a deferred content item
                        // could not hold.
                        contentItem: Item {}

                        Column {
                            anchors.fill: parent

                            Item {
                                width: parent.width
                                height: tiles.thumbnailHeight
                                clip: true

                                Icon {
                                    anchors.centerIn: parent
                                    visible: picture.status !== Image.Ready
                                    width: Theme.fontTitle
                                    height: width
                                    name: "image"
                                    color: Theme.textSecondary
                                }
                                Image {
                                    id: picture
                                    anchors.fill: parent
                                    anchors.margins: Theme.borderWidth
                                    source: thumbnail.address ? thumbnail.address.url : tile.modelData.url
                                    sourceSize.width: tiles.thumbnailWidth
                                    sourceSize.height: tiles.thumbnailHeight
                                    asynchronous: true
                                    fillMode: Image.PreserveAspectCrop
                                }
                            }
                            Text {
                                id: caption
                                width: parent.width
                                height: tiles.captionHeight
                                leftPadding: Theme.spacing * 2
                                rightPadding: Theme.spacing * 2
                                verticalAlignment: Text.AlignVCenter
                                textFormat: Text.PlainText
                                text: tile.modelData.fileName + " · " + tiles.files.sizeText(tile.modelData.sizeBytes)
                                color: Theme.textBody
                                font.pixelSize: Theme.fontCaption
                                elide: Text.ElideMiddle
                            }
                        }
                    }
                }

                Component {
                    id: fileTile

                    Rectangle {
                        id: file
                        objectName: "attachment:" + tile.modelData.id
                        readonly property bool saving: tiles.savingIds.indexOf(tile.modelData.id) >= 0
                        width: tiles.thumbnailWidth + Theme.controlHeight * 2
                        height: tiles.fileTileHeight
                        radius: Theme.radius
                        color: Theme.surfaceRaised
                        border.width: Theme.borderWidth
                        border.color: Theme.border
                        Accessible.role: Accessible.StaticText
                        Accessible.name: name.text + ", " + size.text

                        Icon {
                            id: icon
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: Theme.spacing * 3
                            width: Theme.fontTitle
                            height: width
                            name: "file"
                            color: Theme.textSecondary
                        }
                        Column {
                            anchors.left: icon.right
                            anchors.right: saveButton.left
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: Theme.spacing * 2
                            anchors.rightMargin: Theme.spacing * 2

                            Text {
                                id: name
                                width: parent.width
                                textFormat: Text.PlainText
                                text: tile.modelData.fileName
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontSmall
                                elide: Text.ElideMiddle
                            }
                            Text {
                                id: size
                                width: parent.width
                                textFormat: Text.PlainText
                                text: tiles.files.sizeText(tile.modelData.sizeBytes)
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontCaption
                            }
                        }
                        Button {
                            id: saveButton
                            objectName: "save:" + tile.modelData.id
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.rightMargin: Theme.spacing * 2
                            enabled: !file.saving
                            text: file.saving ? I18n.t("chat.savingFile") : I18n.t(tiles.files.saveLabelKey)
                            Accessible.name: text + " " + tile.modelData.fileName
                            onClicked: tiles.files.save(tiles.messageId, tile.modelData.id, tile.modelData.fileName)
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
