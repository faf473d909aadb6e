import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The notification feed as cards. Keyboard: Up/Down move, Enter marks read, Ctrl+Shift+R
// marks all read, F5 reloads, Escape goes back. Also shown as a section of another screen
// (embedded): no back arrow, its keys only while `shown`, Escape asks to go back.
Page {
    id: page
    objectName: "NotificationScreen"
    readonly property NotificationScreenModel model: NotificationScreenModel { }
    property bool embedded: false
    property bool shown: true
    signal backRequested()
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: activate()
    Component.onCompleted: if (embedded) Qt.callLater(activate)
    onShownChanged: if (embedded && shown) activate()
    function activate() {
        if (list.count > 0 && list.currentIndex < 0)
            list.currentIndex = 0
        list.forceActiveFocus()
    }
    function back() { if (embedded) backRequested(); else App.navigator.pop() }
    Keys.onEscapePressed: page.back()
    Shortcut { sequence: "F5"; enabled: InputScope.active && page.shown; onActivated: page.model.reload() }
    Shortcut { sequence: "Ctrl+R"; enabled: InputScope.active && page.shown; onActivated: page.model.reload() }
    Shortcut { sequence: "Ctrl+Shift+R"; enabled: InputScope.active && page.shown; onActivated: page.model.markAllRead() }

    header: PageHeader {
        title: "Notifications"
        showBack: !page.embedded
        onBackClicked: page.back()
        Button {
            objectName: "markAllReadButton"
            visible: page.model.showMarkAll
            enabled: !page.model.busy
            flat: true
            text: "Mark all read"
            ToolTip.visible: hovered
            ToolTip.text: "Ctrl+Shift+R"
            onClicked: page.model.markAllRead()
        }
        ToolButton {
            objectName: "reloadButton"
            enabled: !page.model.loading
            icon.source: "qrc:/assets/icons/restart.svg"
            icon.color: AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Reload (F5)"
            onClicked: page.model.reload()
        }
    }

    Item {
        anchors.fill: parent
        BusyIndicator {
            anchors.centerIn: parent
            running: page.model.loading && list.count === 0
            visible: running
        }
        EmptyStateWidget {
            anchors.centerIn: parent
            visible: page.model.empty
            icon: "qrc:/assets/icons/bell.svg"
            message: "No notifications yet."
        }
        ListView {
            id: list
            objectName: "notificationList"
            anchors.fill: parent
            anchors.margins: 16
            anchors.bottomMargin: 0
            spacing: 12
            clip: true
            model: page.model.cards
            keyNavigationEnabled: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar { }
            footer: Item { height: 16 }
            // Pulling down past the top reloads.
            onDragEnded: if (contentY < -80) page.model.reload()
            delegate: NotificationCard {
                width: ListView.view.width
                focus: ListView.isCurrentItem
                onMarkRead: (id) => page.model.markRead(id)
            }
        }
    }
}
