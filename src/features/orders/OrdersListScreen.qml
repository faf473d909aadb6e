import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// The sales register. Keyboard: the search field first (Enter searches), Down goes to the
// orders (arrows move, Enter opens), Ctrl+L filters, F5 reloads, Ctrl+E exports, Ctrl+G writes
// the GSTR-1 files, Escape goes back.
Page {
    id: page
    objectName: "OrdersListScreen"
    readonly property OrdersScreenModel model: OrdersScreenModel { }
    property bool started: false
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: {
        search.forceActiveFocus()
        if (!started) {
            started = true
            model.start()
        }
    }
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "F5"; enabled: InputScope.active; onActivated: page.model.reload() }
    Shortcut { sequence: "Ctrl+L"; enabled: InputScope.active; onActivated: filters.open() }
    Shortcut { sequence: "Ctrl+E"; enabled: InputScope.active; onActivated: page.model.exportCsv() }
    Shortcut { sequence: "Ctrl+F"; enabled: InputScope.active; onActivated: search.forceActiveFocus() }
    Shortcut { sequence: "Ctrl+G"; enabled: InputScope.active; onActivated: gstr1.open() }

    header: ColumnLayout {
        spacing: 0
        PageHeader {
            Layout.fillWidth: true
            title: "Orders"
            showBack: true
            onBackClicked: App.navigator.pop()
            ToolButton {
                objectName: "exportOrdersButton"
                icon.source: "qrc:/assets/icons/share.svg"
                icon.color: AppTheme.textMain
                enabled: !page.model.exporting
                ToolTip.visible: hovered
                ToolTip.text: "Export these orders as CSV (Ctrl+E)"
                onClicked: page.model.exportCsv()
            }
            ToolButton {
                objectName: "gstr1Button"
                icon.source: "qrc:/assets/icons/document.svg"
                icon.color: AppTheme.textMain
                ToolTip.visible: hovered
                ToolTip.text: "GSTR-1 files for a month (Ctrl+G)"
                onClicked: gstr1.open()
            }
            ToolButton {
                objectName: "filterButton"
                icon.source: "qrc:/assets/icons/category.svg"
                icon.color: AppTheme.textMain
                ToolTip.visible: hovered
                ToolTip.text: "Filter Orders (Ctrl+L)"
                onClicked: filters.open()
            }
            ToolButton {
                objectName: "refreshButton"
                icon.source: "qrc:/assets/icons/restart.svg"
                icon.color: AppTheme.textMain
                ToolTip.visible: hovered
                ToolTip.text: "Reload (F5)"
                onClicked: page.model.reload()
            }
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: page.model.exporting
            value: page.model.exportProgress
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TextField {
                id: search
                objectName: "orderSearchField"
                Layout.fillWidth: true
                placeholderText: page.model.searchHint
                rightPadding: clear.visible ? 44 : 12
                text: page.model.searchText
                onTextEdited: page.model.searchText = text
                onAccepted: page.model.reload()
                Keys.onDownPressed: {
                    if (list.count === 0)
                        return
                    if (list.currentIndex < 0)
                        list.currentIndex = 0
                    list.forceActiveFocus()
                }
                ToolButton {
                    id: clear
                    anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                    visible: search.text.length > 0
                    icon.source: "qrc:/assets/icons/close.svg"
                    icon.color: AppTheme.textSecondary
                    onClicked: { page.model.searchText = ""; page.model.reload(); search.forceActiveFocus() }
                }
            }
            ToolButton {
                objectName: "searchTypeButton"
                icon.source: page.model.searchType === "phone" ? "qrc:/assets/icons/phone.svg"
                           : page.model.searchType === "orderId" ? "qrc:/assets/icons/receipt.svg" : "qrc:/assets/icons/person.svg"
                icon.color: AppTheme.textMain
                ToolTip.visible: hovered
                ToolTip.text: "Search by"
                onClicked: typeMenu.open()
                Menu {
                    id: typeMenu
                    y: parent.height
                    Repeater {
                        model: [["customer", "Customer Name"], ["orderId", "Order ID"], ["phone", "Phone Number"]]
                        MenuItem {
                            required property var modelData
                            text: modelData[1]
                            font.bold: page.model.searchType === modelData[0]
                            onTriggered: { page.model.searchType = modelData[0]; search.forceActiveFocus() }
                        }
                    }
                }
            }
            Button {
                objectName: "searchButton"
                text: "Search"
                highlighted: true
                onClicked: page.model.reload()
            }
        }

        ListView {
            id: chips
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            visible: page.model.hasActiveFilters
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: page.model.chips
            delegate: Rectangle {
                required property var modelData
                height: 32
                width: chipRow.implicitWidth + 20
                radius: 16
                color: AppTheme.helpBoxBackground
                border.color: AppTheme.divider
                RowLayout {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    Text { text: modelData.text; color: AppTheme.textMain; font.pixelSize: 13; font.family: AppTheme.fontFamily }
                    ToolButton {
                        visible: modelData.removable
                        implicitWidth: 24; implicitHeight: 24; padding: 2
                        icon.source: "qrc:/assets/icons/close.svg"
                        icon.width: 14; icon.height: 14
                        icon.color: AppTheme.textSecondary
                        onClicked: page.model.removeChip(modelData.kind)
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; running: page.model.loading; visible: running }
            EmptyStateWidget {
                anchors.centerIn: parent
                visible: !page.model.loading && list.count === 0
                icon: "qrc:/assets/icons/receipt.svg"
                message: "No orders found"
            }
            ListView {
                id: list
                objectName: "orderList"
                anchors.fill: parent
                visible: !page.model.loading
                clip: true
                spacing: 8
                model: page.model.orders
                keyNavigationEnabled: true
                reuseItems: true
                ScrollBar.vertical: ScrollBar { }
                Keys.onReturnPressed: page.model.openOrder(currentIndex)
                Keys.onEnterPressed: page.model.openOrder(currentIndex)
                Keys.onUpPressed: (event) => { if (currentIndex <= 0) search.forceActiveFocus(); else decrementCurrentIndex() }
                // Pull down past the top to reload.
                onDragEnded: if (contentY < -80) page.model.reload()
                delegate: OrderCard {
                    width: ListView.view.width
                    current: ListView.view.activeFocus && ListView.isCurrentItem
                    onOpened: page.model.openOrder(index)
                }
            }
        }
    }

    OrderFilterSheet { id: filters; objectName: "orderFilterSheet"; model: page.model }
    Gstr1Sheet { id: gstr1; objectName: "gstr1Sheet"; onClosed: search.forceActiveFocus() }
}
