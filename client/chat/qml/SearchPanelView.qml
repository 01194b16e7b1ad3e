pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The results of the header's search box, over the list while the box has
// text or an author is chosen: the author filter, the results with the
// query's words marked, and further pages. Choosing a result jumps to it
// and closes the panel (the box empties).
Rectangle {
    id: panel
    required property SearchPanel search
    // The most the panel may grow to; the list scrolls beyond it.
    property real maximumHeight: Theme.dialogWidth
    // As a script array: the linter reads QVariantList without its methods.
    readonly property var authors: search.authors
    // The filter's entries as the drop-down reads them.
    readonly property var authorChoices: authors.map(author => ({ "label": author.label, "secondary": "" }))

    objectName: "searchPanel"
    height: Math.min(layout.implicitHeight + Theme.spacing * 8, maximumHeight)
    radius: Theme.radiusLarge
    color: Theme.surfaceRaised
    border.width: Theme.borderWidth
    border.color: Theme.border
    Accessible.role: Accessible.Pane
    Accessible.name: I18n.t("chat.search.panelTitle")
    Keys.onEscapePressed: panel.search.close()

    // Presses on the panel stay on it.
    MouseArea {
        anchors.fill: parent
        onWheel: wheel => wheel.accepted = true
    }

    Column {
        id: layout
        anchors.fill: parent
        anchors.margins: Theme.spacing * 4
        spacing: Theme.spacing * 2

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, closeButton.implicitHeight)

            Column {
                id: heading
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.rightMargin: Theme.spacing * 2

                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: I18n.t("chat.search.kicker")
                    color: Theme.accentLight
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: I18n.t("chat.search.panelTitle")
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: panel.search.tooShort ? I18n.t("chat.search.minChars")
                                                : I18n.t("chat.search.resultsCount", { "count": panel.search.count })
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontCaption
                    elide: Text.ElideRight
                }
            }
            Button {
                id: closeButton
                anchors.right: parent.right
                anchors.top: parent.top
                implicitWidth: Theme.controlHeight
                implicitHeight: Theme.controlHeight
                text: "×"
                Accessible.name: I18n.t("chat.search.closeAria")
                onClicked: panel.search.close()
            }
        }

        Row {
            width: parent.width
            spacing: Theme.spacing * 2

            Text {
                id: filterLabel
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: I18n.t("chat.search.authorFilter")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
            }
            ChoiceBox {
                id: authorFilter
                objectName: "searchAuthor"
                width: parent.width - filterLabel.width - parent.spacing
                model: panel.authorChoices
                textRole: "label"
                currentIndex: panel.authors.findIndex(author => author.authorId === panel.search.authorId)
                Accessible.name: I18n.t("chat.search.authorFilter")
                onActivated: index => panel.search.authorId = panel.authors[index].authorId
            }
        }

        Text {
            width: parent.width
            visible: text !== ""
            textFormat: Text.PlainText
            text: panel.search.tooShort ? I18n.t("chat.search.ready")
                                        : panel.search.loading ? I18n.t("chat.search.loading")
                                        : panel.search.error !== "" ? I18n.t("chat.search.errorTitle")
                                        : panel.search.count === 0 ? I18n.t("chat.search.empty") : ""
            color: panel.search.error !== "" && !panel.search.loading && !panel.search.tooShort ? Theme.danger
                                                                                                 : Theme.textBody
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            visible: !panel.search.tooShort && !panel.search.loading && panel.search.error !== ""
            textFormat: Text.PlainText
            text: panel.search.error
            color: Theme.textBody
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
        }

        ListView {
            id: results
            objectName: "searchResults"
            width: parent.width
            height: Math.min(contentHeight, panel.maximumHeight - y - Theme.spacing * 8
                             - (loadMore.visible ? loadMore.height + layout.spacing : 0))
            visible: !panel.search.tooShort && !panel.search.loading && count > 0
            clip: true
            spacing: Theme.spacing
            model: panel.search
            Accessible.role: Accessible.List
            Accessible.name: I18n.t("chat.search.panelTitle")
            ScrollBar.vertical: ScrollBar {
                Accessible.name: I18n.t("chat.search.panelTitle")
            }

            delegate: ItemDelegate {
                id: result
                required property string messageId
                required property string authorName
                required property string timeText
                required property string excerpt
                required property string excerptMarkup
                objectName: "searchResult:" + messageId
                width: results.width
                padding: Theme.spacing * 2
                Accessible.name: authorName + ", " + timeText + ": " + excerpt
                onClicked: panel.search.choose(messageId)

                // The parts have ids, which a deferred content item could
                // not hold.
                contentItem: Item {}
                implicitHeight: lines.implicitHeight + topPadding + bottomPadding

                Column {
                    id: lines
                    anchors.fill: parent
                    anchors.margins: result.padding
                    spacing: Theme.spacing / 2

                    Row {
                        width: parent.width
                        spacing: Theme.spacing * 2

                        Text {
                            id: author
                            width: Math.min(implicitWidth, parent.width - time.width - parent.spacing)
                            textFormat: Text.PlainText
                            text: result.authorName
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontSmall
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Text {
                            id: time
                            anchors.baseline: author.baseline
                            textFormat: Text.PlainText
                            text: result.timeText
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                    }
                    Text {
                        // The search panel builds the markup from escaped
                        // text: only the marks of the query are markup.
                        readonly property bool escapedMarkup: true
                        width: parent.width
                        textFormat: Text.StyledText
                        text: result.excerptMarkup
                        color: Theme.textBody
                        font.pixelSize: Theme.fontSmall
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                    }
                }
                background: Rectangle {
                    radius: Theme.radius
                    color: result.hovered || result.visualFocus ? Theme.surfaceHover : "transparent"
                    border.width: result.visualFocus ? Theme.focusRingWidth : 0
                    border.color: Theme.focusRing
                }
            }
        }

        // Further pages, while the service has more.
        Button {
            id: loadMore
            objectName: "searchLoadMore"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !panel.search.tooShort && !panel.search.loading
                     && (panel.search.canLoadMore || panel.search.loadingMore)
            enabled: !panel.search.loadingMore
            text: panel.search.loadingMore ? I18n.t("common.loading") : I18n.t("chat.search.loadMore")
            Accessible.name: text
            onClicked: panel.search.loadMore()
        }
    }
}
