import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The platform operator's console: sidebar of sections (pinned from 960 pixels, a slide-in
// menu below), the platform figures, the shop-owner directory, and the notification, profile
// and app information screens shown in place. Keyboard: Ctrl+1 to Ctrl+5 pick the sections,
// Escape in one of the last three goes back to the overview, Ctrl+M opens the menu, F5
// reloads (the section's own F5 where it has one).
Page {
    id: page
    objectName: "SuperAdminDashboardScreen"
    readonly property SuperAdminConsoleModel model: SuperAdminConsoleModel { }
    readonly property bool pinned: model.sidebarPinned(width)
    property bool started: false
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: activate()
    // The home page loads this screen into itself, outside any StackView.
    Component.onCompleted: if (!StackView.view) Qt.callLater(activate)
    function activate() {
        if (!started) {
            started = true
            model.start()
        }
        focusContent()
    }
    // A section picked by any means takes the keys (an embedded screen takes them itself).
    readonly property int section: model.section
    onSectionChanged: focusContent()
    function focusContent() {
        if (model.sectionEmbedded)
            return // the section's screen takes the keys when it shows
        if (model.section === SuperAdminConsoleModel.Directory)
            directory.focusList()
        else if (pinned)
            pinnedSidebar.focusSections()
        else
            page.forceActiveFocus()
    }
    function showDetails(row) {
        details.details = page.model.details(row)
        details.open()
    }
    Shortcut { sequence: "Ctrl+1"; enabled: InputScope.active; onActivated: page.model.select(SuperAdminConsoleModel.Overview) }
    Shortcut { sequence: "Ctrl+2"; enabled: InputScope.active; onActivated: { page.model.select(SuperAdminConsoleModel.Directory); directory.focusList() } }
    Shortcut { sequence: "Ctrl+M"; enabled: InputScope.active && !page.pinned; onActivated: menu.open() }
    Shortcut { sequence: "Ctrl+3"; enabled: InputScope.active; onActivated: page.model.select(SuperAdminConsoleModel.Notifications) }
    Shortcut { sequence: "Ctrl+4"; enabled: InputScope.active; onActivated: page.model.select(SuperAdminConsoleModel.Profile) }
    Shortcut { sequence: "Ctrl+5"; enabled: InputScope.active; onActivated: page.model.select(SuperAdminConsoleModel.AppInfo) }
    Shortcut { sequence: "F5"; enabled: InputScope.active && !page.model.sectionEmbedded; onActivated: page.model.refresh() }

    header: ToolBar {
        implicitHeight: 72
        background: Rectangle {
            color: AppTheme.surface
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: page.pinned ? 24 : 8
            anchors.rightMargin: 12
            spacing: 12
            ToolButton {
                objectName: "consoleMenuButton"
                visible: !page.pinned
                icon.source: "qrc:/assets/icons/menu.svg"
                icon.color: AppTheme.textMain
                ToolTip.visible: hovered
                ToolTip.text: "Menu (Ctrl+M)"
                onClicked: menu.open()
            }
            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true
                Label {
                    text: "Control Center"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: AppTheme.textMain
                }
                Label {
                    objectName: "consoleSubtitle"
                    text: page.model.subtitle
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.textSecondary
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
            }
            ToolButton {
                objectName: "consoleBellButton"
                visible: page.model.hasNotificationScreen
                icon.source: "qrc:/assets/icons/bell.svg"
                icon.color: AppTheme.textMain
                ToolTip.visible: hovered
                ToolTip.text: "Notifications"
                onClicked: page.model.openNotifications()
                Rectangle {
                    visible: page.model.unreadBadge.length > 0
                    anchors { right: parent.right; top: parent.top; rightMargin: 4; topMargin: 4 }
                    height: 18
                    width: Math.max(18, badgeText.implicitWidth + 8)
                    radius: 9
                    color: AppTheme.tone("red")
                    Label {
                        id: badgeText
                        anchors.centerIn: parent
                        text: page.model.unreadBadge
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        color: "white"
                    }
                }
            }
        }
    }

    Drawer {
        id: menu
        edge: Qt.LeftEdge
        width: Math.min(300, page.width * 0.85)
        height: page.height
        interactive: !page.pinned
        onOpened: menuSidebar.focusSections()
        ConsoleSidebar {
            id: menuSidebar
            anchors.fill: parent
            model: page.model
            onChosen: menu.close()
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        ConsoleSidebar {
            id: pinnedSidebar
            visible: page.pinned
            model: page.model
            Layout.preferredWidth: 300
            Layout.fillHeight: true
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppTheme.divider }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The sections cross-fade.
            ConsoleOverview {
                id: overview
                objectName: "consoleOverview"
                anchors.fill: parent
                model: page.model
                opacity: page.model.section === SuperAdminConsoleModel.Overview ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 220 } }
            }
            AdminsDirectory {
                id: directory
                objectName: "consoleDirectory"
                anchors.fill: parent
                model: page.model
                opacity: page.model.section === SuperAdminConsoleModel.Directory ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 220 } }
                onDetailsRequested: (row) => page.showDetails(row)
            }
            // Notifications, Profile and App Info: their screens, built when first chosen and
            // kept, told whether they show (their keys work only then).
            Repeater {
                model: [SuperAdminConsoleModel.Notifications, SuperAdminConsoleModel.Profile, SuperAdminConsoleModel.AppInfo]
                delegate: Loader {
                    id: section
                    required property int modelData
                    readonly property bool selected: page.model.section === modelData
                    objectName: "consoleSection" + modelData
                    anchors.fill: parent
                    opacity: selected ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 220 } }
                    onSelectedChanged: if (selected && !item) setSource(page.model.sectionSource(modelData), { embedded: true })
                    Binding { target: section.item; property: "shown"; value: section.selected; when: section.item !== null }
                    Connections {
                        target: section.item
                        ignoreUnknownSignals: true
                        function onBackRequested() { page.model.select(SuperAdminConsoleModel.Overview) }
                    }
                }
            }
        }
    }

    // Closing the details hands the keys back to the section they were opened from.
    OwnerDetailsSheet { id: details; onClosed: page.focusContent() }
}
