pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlevo.App
import Parlevo.Ui

// Sign-in and registration. Every rule lives in the form; this file only
// lays it out and forwards what the user does.
Rectangle {
    id: screen

    required property var form

    readonly property bool registering: form.registering
    readonly property int margin: Theme.spacing * 12
    readonly property int cardWidth: Math.min(Theme.spacing * 116, width - Theme.spacing * 8)
    readonly property int heroMinimumWidth: Theme.spacing * 100
    // The pitch beside the card goes first when the window gets small; the
    // form itself never does.
    readonly property bool showHero: width - cardWidth - margin * 3 >= heroMinimumWidth
                                     && heroColumn.implicitHeight <= height - margin * 2

    color: Theme.surface

    function focusField(name) {
        const fields = {
            username: usernameField,
            displayName: displayNameField,
            email: emailField,
            identifier: identifierField,
            password: passwordField
        };
        if (fields[name])
            fields[name].input.forceActiveFocus(Qt.TabFocusReason);
    }

    function focusFirstField() {
        focusField(registering ? "username" : "identifier");
    }

    Component.onCompleted: focusFirstField()

    Connections {
        target: screen.form
        function onFieldRejected(field) {
            screen.focusField(field);
        }
        function onModeChanged() {
            screen.focusFirstField();
        }
    }

    // Keeps whatever has keyboard focus inside the card in view, also when
    // the form grows or shrinks around it (an error line appearing).
    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            card.reveal();
        }
    }
    Connections {
        target: cardContent
        function onImplicitHeightChanged() {
            card.reveal();
        }
    }

    Item {
        id: hero
        objectName: "hero"
        visible: screen.showHero
        anchors.left: parent.left
        anchors.leftMargin: screen.margin
        anchors.verticalCenter: parent.verticalCenter
        width: screen.width - screen.cardWidth - screen.margin * 3
        height: heroColumn.implicitHeight

        Column {
            id: heroColumn
            width: hero.width
            spacing: Theme.spacing * 6

            Row {
                spacing: Theme.spacing * 4

                Rectangle {
                    id: brandMark
                    width: Theme.spacing * 14
                    height: width
                    radius: Theme.radiusLarge
                    color: Theme.accent
                    Accessible.ignored: true

                    Text {
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: "PL"
                        color: Theme.textOnAccent
                        font.pixelSize: Theme.fontTitle
                        font.weight: Font.Bold
                    }
                }

                Column {
                    anchors.verticalCenter: brandMark.verticalCenter
                    width: heroColumn.width - brandMark.width - Theme.spacing * 4
                    spacing: Theme.spacing

                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: I18n.t("login.hero.product")
                        color: Theme.accentLight
                        font.pixelSize: Theme.fontSmall
                        font.weight: Font.DemiBold
                        font.capitalization: Font.AllUppercase
                        font.letterSpacing: Theme.spacing / 4
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: "Parlevo"
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontDisplay
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
            }

            Text {
                width: heroColumn.width
                textFormat: Text.PlainText
                text: I18n.t("login.hero.title")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontTitle
                font.weight: Font.DemiBold
                lineHeight: 1.2
                wrapMode: Text.Wrap
            }

            Text {
                width: heroColumn.width
                textFormat: Text.PlainText
                text: I18n.t("login.hero.body")
                color: Theme.textBody
                font.pixelSize: Theme.fontBody
                lineHeight: 1.3
                wrapMode: Text.Wrap
            }

            Column {
                width: heroColumn.width
                spacing: Theme.spacing * 3

                Repeater {
                    model: ["security", "chat", "voice"]

                    delegate: Rectangle {
                        id: tile
                        required property string modelData
                        required property int index

                        width: heroColumn.width
                        height: tileRow.implicitHeight + Theme.spacing * 8
                        radius: Theme.radiusLarge
                        color: Theme.surfaceRaised
                        border.width: Theme.borderWidth
                        border.color: Theme.border

                        Row {
                            id: tileRow
                            x: Theme.spacing * 4
                            y: Theme.spacing * 4
                            width: tile.width - Theme.spacing * 8
                            spacing: Theme.spacing * 4

                            Text {
                                id: tileNumber
                                textFormat: Text.PlainText
                                text: "0" + (tile.index + 1)
                                color: Theme.accentLight
                                font.pixelSize: Theme.fontTitle
                                font.weight: Font.Bold
                                Accessible.ignored: true
                            }
                            Column {
                                width: tileRow.width - tileNumber.width - tileRow.spacing
                                spacing: Theme.spacing

                                Text {
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: I18n.t("login.hero.feature." + tile.modelData + ".title")
                                    color: Theme.textPrimary
                                    font.pixelSize: Theme.fontBody
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: I18n.t("login.hero.feature." + tile.modelData + ".body")
                                    color: Theme.textBody
                                    font.pixelSize: Theme.fontSmall
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: card
        objectName: "loginCard"

        readonly property int padding: Theme.spacing * 8

        function reveal() {
            const item = screen.Window.activeFocusItem;
            let inside = false;
            for (let walk = item; walk && !inside; walk = walk.parent)
                inside = walk === cardContent;
            if (!inside)
                return;
            const top = item.mapToItem(scroller.contentItem, 0, 0).y - Theme.spacing * 2;
            const bottom = top + item.height + Theme.spacing * 4;
            if (top < scroller.contentY)
                scroller.contentY = Math.max(0, top);
            else if (bottom > scroller.contentY + scroller.height)
                scroller.contentY = Math.max(0, Math.min(bottom, scroller.contentHeight) - scroller.height);
        }

        width: screen.cardWidth
        height: Math.min(cardContent.implicitHeight + padding * 2 + Theme.borderWidth * 2,
                         screen.height - Theme.spacing * 8)
        // Positioned rather than anchored: switching anchors on the fly
        // would stretch the card between the old and the new one.
        x: screen.showHero ? screen.width - screen.margin - width : (screen.width - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        radius: Theme.radiusLarge
        color: Theme.surfaceRaised
        border.width: Theme.borderWidth
        border.color: Theme.border

        Flickable {
            id: scroller
            objectName: "cardScroller"
            anchors.fill: parent
            anchors.topMargin: Theme.borderWidth
            anchors.bottomMargin: Theme.borderWidth
            contentHeight: cardContent.implicitHeight + card.padding * 2
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Always shown while the card scrolls, so that a cut-off form
            // reads as one that continues.
            ScrollBar.vertical: ScrollBar {
                id: cardScrollBar
                objectName: "cardScrollBar"
                policy: ScrollBar.AlwaysOn
                visible: scroller.contentHeight > scroller.height + 1
                Accessible.name: screen.registering ? I18n.t("login.title.register") : I18n.t("login.title.login")
                contentItem: Rectangle {
                    implicitWidth: Theme.spacing * 1.5
                    radius: width / 2
                    color: cardScrollBar.pressed ? Theme.accentLight : Theme.textSecondary
                }
            }

            Column {
                id: cardContent
                x: card.padding
                y: card.padding
                width: card.width - card.padding * 2
                spacing: Theme.spacing * 5

                // Enter anywhere in the form submits it, as it would on the
                // web; buttons that do something else take Enter themselves.
                Keys.onReturnPressed: screen.form.submit()
                Keys.onEnterPressed: screen.form.submit()

                Item {
                    width: cardContent.width
                    height: Math.max(modeBadge.height, versionText.implicitHeight)

                    Rectangle {
                        id: modeBadge
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(modeText.implicitWidth + Theme.spacing * 6,
                                        parent.width - versionText.implicitWidth - Theme.spacing * 4)
                        height: modeText.implicitHeight + Theme.spacing * 2
                        radius: height / 2
                        color: Theme.accentSoft

                        Text {
                            id: modeText
                            anchors.centerIn: parent
                            width: parent.width - Theme.spacing * 6
                            horizontalAlignment: Text.AlignHCenter
                            textFormat: Text.PlainText
                            text: screen.registering ? I18n.t("login.mode.register") : I18n.t("login.mode.welcomeBack")
                            color: Theme.accentLight
                            font.pixelSize: Theme.fontSmall
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                    }

                    Text {
                        id: versionText
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: "v" + screen.form.appVersion
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSmall
                    }
                }

                Column {
                    width: cardContent.width
                    spacing: Theme.spacing * 2

                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: screen.registering ? I18n.t("login.title.register") : I18n.t("login.title.login")
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontHeadline
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: screen.registering ? I18n.t("login.subtitle.register") : I18n.t("login.subtitle.login")
                        color: Theme.textBody
                        font.pixelSize: Theme.fontBody
                        wrapMode: Text.Wrap
                    }
                }

                Column {
                    width: cardContent.width
                    spacing: Theme.spacing * 4

                    LoginField {
                        id: usernameField
                        input.objectName: "usernameField"
                        width: parent.width
                        visible: screen.registering
                        label: I18n.t("login.field.username")
                        placeholder: I18n.t("login.placeholder.username")
                        hint: I18n.t("login.usernameHint")
                        error: screen.form.fieldErrors.username
                        value: screen.form.username
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhPreferLowercase
                        onEdited: text => screen.form.setUsername(text)
                    }
                    LoginField {
                        id: displayNameField
                        input.objectName: "displayNameField"
                        width: parent.width
                        visible: screen.registering
                        label: I18n.t("login.field.displayName")
                        placeholder: I18n.t("login.placeholder.displayName")
                        error: screen.form.fieldErrors.displayName
                        value: screen.form.displayName
                        maximumLength: 64
                        onEdited: text => screen.form.setDisplayName(text)
                    }
                    LoginField {
                        id: emailField
                        input.objectName: "emailField"
                        width: parent.width
                        visible: screen.registering
                        label: I18n.t("login.field.email")
                        placeholder: I18n.t("login.placeholder.email")
                        error: screen.form.fieldErrors.email
                        value: screen.form.email
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        onEdited: text => screen.form.setEmail(text)
                    }
                    LoginField {
                        id: identifierField
                        input.objectName: "identifierField"
                        width: parent.width
                        visible: !screen.registering
                        label: I18n.t("login.field.identifier")
                        placeholder: I18n.t("login.placeholder.identifier")
                        error: screen.form.fieldErrors.identifier
                        value: screen.form.identifier
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        onEdited: text => screen.form.setIdentifier(text)
                    }
                    LoginField {
                        id: passwordField
                        input.objectName: "passwordField"
                        width: parent.width
                        secret: true
                        label: I18n.t("login.field.password")
                        placeholder: screen.registering ? I18n.t("login.placeholder.passwordRegister") : I18n.t("login.placeholder.passwordLogin")
                        error: screen.form.fieldErrors.password
                        value: screen.form.password
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        onEdited: text => screen.form.setPassword(text)
                    }
                }

                Rectangle {
                    id: legalPanel
                    objectName: "legalPanel"
                    visible: screen.registering
                    width: cardContent.width
                    height: legalColumn.implicitHeight + Theme.spacing * 8
                    radius: Theme.radius
                    color: Theme.surfaceSunken
                    border.width: Theme.borderWidth
                    border.color: Theme.border

                    Column {
                        id: legalColumn
                        x: Theme.spacing * 4
                        y: Theme.spacing * 4
                        width: legalPanel.width - Theme.spacing * 8
                        spacing: Theme.spacing * 3

                        Column {
                            width: legalColumn.width
                            spacing: Theme.spacing

                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: I18n.t("login.legal.title")
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontBody
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: I18n.t("login.legal.subtitle")
                                color: Theme.textBody
                                font.pixelSize: Theme.fontSmall
                                wrapMode: Text.Wrap
                            }
                        }

                        Text {
                            width: legalColumn.width
                            visible: screen.form.legalLoading
                            textFormat: Text.PlainText
                            text: I18n.t("login.legal.loading")
                            color: Theme.textBody
                            font.pixelSize: Theme.fontSmall
                            wrapMode: Text.Wrap
                        }

                        Repeater {
                            model: screen.form.legalDocuments

                            delegate: Column {
                                id: documentEntry
                                required property var modelData

                                width: legalColumn.width
                                spacing: Theme.spacing

                                CheckBox {
                                    id: tick
                                    objectName: "accept-" + documentEntry.modelData.slug
                                    width: documentEntry.width
                                    padding: 0
                                    spacing: Theme.spacing * 3
                                    text: documentEntry.modelData.title
                                    checked: screen.form.acceptedVersions[documentEntry.modelData.slug] === documentEntry.modelData.version
                                    Accessible.name: text
                                    Accessible.description: documentEntry.modelData.summary
                                    // Qt's controls do nothing on a screen reader's press
                                    // or toggle: both tick the box as a click does.
                                    Accessible.onPressAction: {
                                        tick.toggle();
                                        tick.toggled();
                                    }
                                    Accessible.onToggleAction: {
                                        tick.toggle();
                                        tick.toggled();
                                    }
                                    onToggled: screen.form.setAccepted(documentEntry.modelData.slug, checked)

                                    indicator: Rectangle {
                                        x: tick.leftPadding
                                        y: tick.topPadding
                                        width: Theme.spacing * 5
                                        height: width
                                        radius: Theme.radiusSmall
                                        color: tick.checked ? Theme.accent : Theme.surfaceRaised
                                        border.width: tick.visualFocus ? Theme.focusRingWidth : Theme.borderWidth
                                        border.color: tick.visualFocus ? Theme.focusRing : tick.checked ? Theme.accent : Theme.textSecondary

                                        Icon {
                                            anchors.centerIn: parent
                                            visible: tick.checked
                                            width: Theme.fontSmall
                                            height: width
                                            name: "check"
                                            color: Theme.textOnAccent
                                        }
                                    }
                                    contentItem: Text {
                                        leftPadding: tick.indicator.width + tick.spacing
                                        textFormat: Text.PlainText
                                        text: tick.text
                                        color: Theme.textPrimary
                                        font.pixelSize: Theme.fontBody
                                        font.weight: Font.DemiBold
                                        wrapMode: Text.Wrap
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                }

                                Column {
                                    x: Theme.spacing * 8
                                    width: documentEntry.width - x
                                    spacing: Theme.spacing

                                    Text {
                                        width: parent.width
                                        visible: text.length > 0
                                        textFormat: Text.PlainText
                                        text: documentEntry.modelData.summary
                                        color: Theme.textBody
                                        font.pixelSize: Theme.fontSmall
                                        wrapMode: Text.Wrap
                                    }
                                    Text {
                                        width: parent.width
                                        textFormat: Text.PlainText
                                        text: I18n.t("login.legal.version", {value: documentEntry.modelData.updatedAt})
                                        color: Theme.textBody
                                        font.pixelSize: Theme.fontCaption
                                        wrapMode: Text.Wrap
                                    }
                                    LinkButton {
                                        objectName: "open-" + documentEntry.modelData.slug
                                        text: I18n.t("login.legal.open")
                                        Accessible.description: documentEntry.modelData.title
                                        onClicked: screen.form.openDocument(documentEntry.modelData.slug)
                                    }
                                }
                            }
                        }

                        Text {
                            width: legalColumn.width
                            visible: text.length > 0
                            textFormat: Text.PlainText
                            text: screen.form.legalError
                            color: Theme.danger
                            font.pixelSize: Theme.fontSmall
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                        }
                    }
                }

                Text {
                    objectName: "formError"
                    width: cardContent.width
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: screen.form.formError
                    color: Theme.danger
                    font.pixelSize: Theme.fontBody
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }

                Button {
                    id: submitButton
                    objectName: "submitButton"
                    width: cardContent.width
                    enabled: !screen.form.submitting
                    text: screen.form.submitting ? I18n.t("login.submit.loading")
                        : screen.registering ? I18n.t("login.submit.register") : I18n.t("login.submit.login")
                    topPadding: Theme.spacing * 3
                    bottomPadding: Theme.spacing * 3
                    Accessible.name: text
                    Accessible.onPressAction: if (submitButton.enabled) submitButton.clicked()
                    onClicked: screen.form.submit()
                    Keys.onReturnPressed: screen.form.submit()
                    Keys.onEnterPressed: screen.form.submit()

                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: submitButton.text
                        color: submitButton.enabled ? Theme.textOnAccent : Theme.textBody
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    background: Rectangle {
                        radius: Theme.radius
                        implicitHeight: Theme.controlHeight
                        color: !submitButton.enabled ? Theme.accentSoft
                            : submitButton.down ? Qt.darker(Theme.accent, 1.15)
                            : submitButton.hovered ? Qt.lighter(Theme.accent, 1.1) : Theme.accent
                        border.width: submitButton.visualFocus ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                    }
                }

                Flow {
                    width: cardContent.width

                    Text {
                        height: modeSwitch.height
                        verticalAlignment: Text.AlignVCenter
                        textFormat: Text.PlainText
                        text: screen.registering ? I18n.t("login.switch.loginPrefix") : I18n.t("login.switch.registerPrefix")
                        color: Theme.textBody
                        font.pixelSize: Theme.fontBody
                    }
                    LinkButton {
                        id: modeSwitch
                        objectName: "modeSwitch"
                        enabled: !screen.form.submitting
                        fontSize: Theme.fontBody
                        text: screen.registering ? I18n.t("login.switch.loginAction") : I18n.t("login.switch.registerAction")
                        onClicked: screen.form.switchMode()
                    }
                }
            }
        }
    }

    LegalDocumentDialog {
        objectName: "documentDialog"
        form: screen.form
    }
}
