import QtQuick
import Parlevo.App
import Parlevo.Chat
import Parlevo.Ui

// The home button, then one mark per server in the service's order.
Row {
    id: rail
    required property Workspace workspace
    // Where the rail's menu leads.
    required property ServerSettingsDialog settingsDialog
    required property ServerExitDialog exitDialog
    spacing: Theme.spacing * 2

    component RailButton: Rectangle {
        id: button
        property string label
        property string mark
        property string icon
        property string imageUrl
        property bool selected: false
        // Unread messages somewhere in the server: a dot at the left edge.
        property bool unread: false
        signal menuRequested(real x, real y)
        // A count in the upper right corner; empty shows none.
        property string badge: ""
        signal activated

        width: Theme.controlHeight + Theme.spacing * 2
        height: width
        radius: selected ? Theme.radius : Theme.radiusLarge
        color: selected ? Theme.accent : area.containsMouse ? Theme.surfaceHover : Theme.surfaceRaised
        border.width: activeFocus ? Theme.focusRingWidth : 0
        border.color: Theme.focusRing
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: activated()
        Keys.onReturnPressed: activated()
        Keys.onSpacePressed: activated()

        Icon {
            anchors.centerIn: parent
            visible: button.icon !== ""
            width: Theme.fontTitle
            height: width
            name: button.icon
            color: button.selected ? Theme.textOnAccent : Theme.textPrimary
        }
        Image {
            id: picture
            anchors.fill: parent
            anchors.margins: Theme.spacing
            visible: status === Image.Ready
            source: button.imageUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Text {
            anchors.centerIn: parent
            visible: !picture.visible
            textFormat: Text.PlainText
            text: button.mark
            color: button.selected ? Theme.textOnAccent : Theme.textPrimary
            font.pixelSize: Theme.fontBody
            font.weight: Font.DemiBold
        }
        Rectangle {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: -Theme.spacing
            width: Theme.spacing * 2
            height: width
            radius: width / 2
            visible: button.unread && !button.selected
            color: Theme.textPrimary
        }
        Rectangle {
            objectName: "railBadge"
            visible: button.badge !== ""
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: -Theme.spacing
            width: Math.max(height, badgeText.implicitWidth + Theme.spacing * 2)
            height: Theme.fontCaption + Theme.spacing * 2
            radius: height / 2
            color: Theme.danger
            Text {
                id: badgeText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: button.badge
                color: Theme.textOnAccent
                font.pixelSize: Theme.fontCaption
            }
        }
        Keys.onMenuPressed: button.menuRequested(0, button.height)
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton)
                    button.menuRequested(mouse.x, mouse.y);
                else
                    button.activated();
            }
        }
        ThemedToolTip {
            visible: area.containsMouse
            text: button.label
        }
    }

    RailButton {
        label: I18n.t("serverSidebar.homeAria")
        icon: "home"
        badge: rail.workspace.homeBadge
        selected: rail.workspace.region === Workspace.Friends
        onActivated: rail.workspace.showHome()
    }

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.borderWidth
        height: Theme.controlHeight
        color: Theme.border
    }

    ListView {
        id: servers
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(contentWidth, rail.parent ? rail.parent.width / 2 : contentWidth)
        height: Theme.controlHeight + Theme.spacing * 2
        orientation: ListView.Horizontal
        spacing: Theme.spacing * 2
        clip: true
        model: rail.workspace.servers
        Accessible.name: I18n.t("serverSidebar.dockLabel")

        // The delegate reaches the view's ids; Qt 6.4's linter cannot follow a
        // delegate's scope outwards (marked lines).
        delegate: RailButton {
            required property string serverId
            objectName: "railServer:" + serverId
            required property string name
            required property string initials
            required property string iconUrl
            required property bool active
            // The model's role of the same name.
            required unread
            label: name
            mark: initials
            imageUrl: iconUrl
            selected: active && rail.workspace.region !== Workspace.Friends  // qmllint disable unqualified
            onActivated: rail.workspace.openServer(serverId)  // qmllint disable unqualified
            onMenuRequested: (x, y) => rail.openMenu(this, x, y, serverId, name)  // qmllint disable unqualified
        }
    }

    RailButton {
        objectName: "addServerButton"
        label: I18n.t("createServer.modal.createTitle") + " / " + I18n.t("createServer.modal.joinTitle")
        mark: "+"
        onActivated: rail.workspace.addServer.show(AddServerDialog.Create)
    }

    // The server whose menu is open.
    property string menuServerId: ""
    property string menuServerName: ""
    function openMenu(at: Item, x: real, y: real, serverId: string, name: string) {
        menuServerId = serverId;
        menuServerName = name;
        railMenu.entries = workspace.railMenu(serverId);
        railMenu.popup(at, x, y);
    }
    EntryMenu {
        id: railMenu
        objectName: "railMenu"
        entries: []
        onChosen: action => {
            switch (action) {
            case SidebarMenu.ServerSettings:
                rail.workspace.openServer(rail.menuServerId);
                rail.settingsDialog.show();
                break;
            case SidebarMenu.DeleteServer:
            case SidebarMenu.LeaveServer:
                rail.exitDialog.show(rail.menuServerId, rail.menuServerName,
                                     action === SidebarMenu.DeleteServer, true);
                break;
            }
        }
    }
}
