import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The owner's cashiers. Keyboard: arrows move between cards, Enter edits, P sets a password,
// Space blocks or unblocks, Ctrl+N adds, F5 reloads, Escape goes back.
Page {
    id: page
    objectName: "CashierManagementScreen"
    readonly property CashierManagementScreenModel model: CashierManagementScreenModel { }
    property bool started: false
    readonly property real columnWidth: Math.min(list.width - 32, 880)
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: activate()
    Component.onCompleted: if (!StackView.view) Qt.callLater(activate)
    function activate() {
        if (!started) {
            started = true
            model.start()
        }
        list.forceActiveFocus()
    }
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "Ctrl+N"; enabled: InputScope.active && page.model.allowed; onActivated: page.model.addCashier() }
    Shortcut { sequence: "F5"; enabled: InputScope.active && page.model.allowed; onActivated: page.model.refresh() }

    header: PageHeader {
        title: "Cashiers"
        showBack: true
        onBackClicked: App.navigator.pop()
        ToolButton {
            visible: page.model.allowed
            icon.source: "qrc:/assets/icons/restart.svg"
            icon.color: AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Reload (F5)"
            onClicked: page.model.refresh()
        }
    }

    Label {
        objectName: "cashiersOwnerOnly"
        anchors.centerIn: parent
        visible: !page.model.allowed
        text: "Only admins can manage cashiers."
        font: AppTheme.bodyLarge
        color: AppTheme.textMain
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: page.model.loading
        visible: running
    }

    ListView {
        id: list
        objectName: "cashierList"
        anchors.fill: parent
        visible: page.model.allowed && !page.model.loading
        model: page.model.cashiers
        spacing: 12
        clip: true
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        currentIndex: 0
        // A reload empties the list and leaves no current row; keys act on the first again.
        onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar { }
        onDragEnded: if (contentY < -72) page.model.refresh()
        Keys.onReturnPressed: page.model.editCashier(currentIndex)
        Keys.onEnterPressed: page.model.editCashier(currentIndex)
        Keys.onSpacePressed: page.model.toggleActive(currentIndex)
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_P && event.modifiers === Qt.NoModifier) {
                page.model.changePassword(currentIndex)
                event.accepted = true
            }
        }

        header: Item {
            width: list.width
            height: headerColumn.implicitHeight + 36
            ColumnLayout {
                id: headerColumn
                x: (list.width - page.columnWidth) / 2
                y: 20
                width: page.columnWidth
                spacing: 16
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 32
                    implicitHeight: 32
                    running: page.model.busy
                    visible: running
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: [
                            { title: "Total Cashiers", value: page.model.total, tone: "blue", glyph: "people" },
                            { title: "Active", value: page.model.active, tone: "green", glyph: "check" },
                            { title: "Inactive", value: page.model.inactive, tone: "red", glyph: "lock" }
                        ]
                        delegate: Rectangle {
                            required property var modelData
                            readonly property color accent: AppTheme.tone(modelData.tone)
                            width: 180
                            height: 96
                            radius: 16
                            color: AppTheme.surface
                            border.width: 1
                            border.color: AppTheme.divider
                            ColumnLayout {
                                anchors.fill: parent
                                anchors.margins: 16
                                spacing: 4
                                RowLayout {
                                    spacing: 8
                                    Glyph { glyph: modelData.glyph; size: 16; color: accent }
                                    Label { text: modelData.title; font: AppTheme.bodyMedium; color: AppTheme.textSecondary }
                                }
                                Label {
                                    text: modelData.value
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 28
                                    font.weight: Font.Bold
                                    color: modelData.tone === "blue" ? AppTheme.textMain : accent
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    visible: list.count === 0
                    Layout.fillWidth: true
                    implicitHeight: emptyColumn.implicitHeight + 48
                    radius: 16
                    color: AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.divider
                    EmptyStateWidget {
                        id: emptyColumn
                        anchors.centerIn: parent
                        width: parent.width - 48
                        icon: "qrc:/assets/icons/people.svg"
                        message: "No cashiers added yet. Create a cashier account to start delegating sales access."
                    }
                }
            }
        }
        footer: Item { width: list.width; height: 96 }

        delegate: Item {
            id: row
            required property int index
            required property string name
            required property string email
            required property string phone
            required property string initial
            required property bool active
            required property string statusText
            required property string statusTone
            required property string switchSubtitle
            required property bool switching
            width: list.width
            height: cardItem.implicitHeight
            CashierCard {
                id: cardItem
                x: (list.width - page.columnWidth) / 2
                width: page.columnWidth
                name: row.name
                email: row.email
                phone: row.phone
                initial: row.initial
                active: row.active
                statusText: row.statusText
                statusTone: row.statusTone
                switchSubtitle: row.switchSubtitle
                switching: row.switching
                current: list.activeFocus && list.currentIndex === row.index
                onToggleRequested: page.model.toggleActive(row.index)
                onEditRequested: page.model.editCashier(row.index)
                onPasswordRequested: page.model.changePassword(row.index)
            }
        }
    }

    RoundButton {
        objectName: "addCashierButton"
        visible: page.model.allowed
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        text: "Add Cashier"
        icon.source: "qrc:/assets/icons/add.svg"
        highlighted: true
        radius: 16
        padding: 16
        focusPolicy: Qt.NoFocus
        ToolTip.visible: hovered
        ToolTip.text: "Add a cashier (Ctrl+N)"
        onClicked: page.model.addCashier()
    }
}
