import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One customer: Overview (profile, balance, statistics, purchase chart), Transactions and
// Orders. Keyboard: Ctrl+Tab / Ctrl+1..3 switch tabs, arrows and Enter in the lists, Ctrl+E
// exports the ledger, Escape goes back.
Page {
    id: page
    objectName: "CustomerDetailScreen"
    property string customerId
    property string customerName
    readonly property CustomerDetailModel model: CustomerDetailModel {
        customerId: page.customerId
        customerName: page.customerName
    }
    property bool started: false
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: {
        tabs.forceActiveFocus()
        if (!started) {
            started = true
            model.start()
        }
    }
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "Ctrl+1"; enabled: InputScope.active; onActivated: tabs.currentIndex = 0 }
    Shortcut { sequence: "Ctrl+2"; enabled: InputScope.active; onActivated: tabs.currentIndex = 1 }
    Shortcut { sequence: "Ctrl+3"; enabled: InputScope.active; onActivated: tabs.currentIndex = 2 }
    Shortcut { sequence: "Ctrl+Tab"; enabled: InputScope.active; onActivated: tabs.currentIndex = (tabs.currentIndex + 1) % 3 }
    Shortcut { sequence: "Ctrl+E"; enabled: InputScope.active; onActivated: page.model.exportLedger() }

    header: ColumnLayout {
        spacing: 0
        PageHeader {
            Layout.fillWidth: true
            title: page.customerName
            showBack: true
            onBackClicked: App.navigator.pop()
            ToolButton {
                objectName: "exportLedgerButton"
                icon.source: "qrc:/assets/icons/share.svg"
                icon.color: AppTheme.textMain
                enabled: !page.model.exporting && !page.model.failed
                ToolTip.visible: hovered
                ToolTip.text: "Export the ledger as CSV (Ctrl+E)"
                onClicked: page.model.exportLedger()
            }
        }
        TabBar {
            id: tabs
            objectName: "customerTabs"
            Layout.fillWidth: true
            background: Rectangle { color: AppTheme.surface }
            Keys.onDownPressed: {
                const view = currentIndex === 1 ? transactions : currentIndex === 2 ? orders : overview
                if (view !== overview && view.count > 0 && view.currentIndex < 0)
                    view.currentIndex = 0
                view.forceActiveFocus()
            }
            TabButton { text: "Overview" }
            TabButton { text: "Transactions" }
            TabButton { text: "Orders" }
        }
    }

    BusyIndicator { anchors.centerIn: parent; running: page.model.loading; visible: running }
    EmptyStateWidget {
        anchors.centerIn: parent
        visible: page.model.failed
        icon: "qrc:/assets/icons/error.svg"
        message: "Failed to load customer details"
    }

    StackLayout {
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed
        currentIndex: tabs.currentIndex

        CustomerOverviewTab { id: overview; model: page.model }

        Item {
            EmptyStateWidget {
                anchors.centerIn: parent
                visible: transactions.count === 0
                icon: "qrc:/assets/icons/receipt.svg"
                message: "No transactions yet"
            }
            ListView {
                id: transactions
                objectName: "transactionList"
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                clip: true
                model: page.model.transactions
                keyNavigationEnabled: true
                ScrollBar.vertical: ScrollBar { }
                Keys.onReturnPressed: page.model.showTransaction(currentIndex)
                Keys.onUpPressed: (event) => { if (currentIndex <= 0) tabs.forceActiveFocus(); else decrementCurrentIndex() }
                delegate: TransactionCard {
                    width: ListView.view.width
                    current: ListView.view.activeFocus && ListView.isCurrentItem
                    onDetailsRequested: page.model.showTransaction(index)
                }
            }
        }

        Item {
            EmptyStateWidget {
                anchors.centerIn: parent
                visible: orders.count === 0
                icon: "qrc:/assets/icons/cart.svg"
                message: "No orders yet"
            }
            ListView {
                id: orders
                objectName: "customerOrderList"
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                clip: true
                model: page.model.orders
                keyNavigationEnabled: true
                ScrollBar.vertical: ScrollBar { }
                Keys.onReturnPressed: page.model.showOrder(currentIndex)
                Keys.onSpacePressed: if (currentItem) currentItem.expanded = !currentItem.expanded
                Keys.onUpPressed: (event) => { if (currentIndex <= 0) tabs.forceActiveFocus(); else decrementCurrentIndex() }
                delegate: CustomerOrderCard {
                    width: ListView.view.width
                    current: ListView.view.activeFocus && ListView.isCurrentItem
                    onDetailsRequested: page.model.showOrder(index)
                }
            }
        }
    }
}
