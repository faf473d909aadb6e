import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The ten newest purchase orders. Keyboard: 1–4 pick a status chip, arrows move through the
// cards, Enter opens one, Ctrl+N starts a new order, F5 reloads, Escape goes back.
Page {
    id: page
    objectName: "PurchaseOrderListScreen"
    readonly property PurchaseOrderListScreenModel model: PurchaseOrderListScreenModel { }
    property bool started: false
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: {
        list.forceActiveFocus()
        if (!started) {
            started = true
            model.start()
        } else {
            model.reload() // back from the detail or the new order
        }
    }
    Keys.onEscapePressed: App.navigator.pop()
    Keys.onPressed: (event) => {
        const n = event.key - Qt.Key_1
        if (event.modifiers === Qt.NoModifier && n >= 0 && n < page.model.filters.length) {
            page.model.setFilter(page.model.filters[n].key)
            event.accepted = true
        }
    }
    Shortcut { sequence: "Ctrl+N"; enabled: InputScope.active; onActivated: page.model.newOrder() }
    Shortcut { sequence: "F5"; enabled: InputScope.active; onActivated: page.model.reload() }

    header: PageHeader {
        title: "Purchase Orders"
        showBack: true
        onBackClicked: App.navigator.pop()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        ScrollView {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            ScrollBar.vertical.policy: ScrollBar.AlwaysOff
            contentHeight: chips.implicitHeight
            Row {
                id: chips
                spacing: 8
                Repeater {
                    model: page.model.filters
                    delegate: Button {
                        required property var modelData
                        required property int index
                        objectName: "filterChip_" + modelData.key
                        text: modelData.label
                        checkable: true
                        checked: page.model.filter === modelData.key
                        highlighted: checked
                        flat: !checked
                        focusPolicy: Qt.NoFocus
                        ToolTip.visible: hovered
                        ToolTip.text: "Show " + modelData.label.toLowerCase() + " (" + (index + 1) + ")"
                        onClicked: page.model.setFilter(modelData.key)
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; running: page.model.loading; visible: running }
            ErrorStateWidget {
                anchors.centerIn: parent
                visible: !page.model.loading && page.model.errorMessage !== ""
                message: page.model.errorMessage
                retry: function() { page.model.reload() }
            }
            EmptyStateWidget {
                anchors.centerIn: parent
                visible: !page.model.loading && page.model.errorMessage === "" && list.count === 0
                icon: "qrc:/assets/icons/receipt.svg"
                message: "No purchase orders found"
            }
            ListView {
                id: list
                objectName: "purchaseOrderList"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                topMargin: 12
                visible: !page.model.loading && page.model.errorMessage === ""
                clip: true
                spacing: 12
                model: page.model.orders
                currentIndex: 0
                // A reload empties the list and leaves no current row; keys act on the first again.
                onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: false
                footer: Item { width: 1; height: 96 }
                ScrollBar.vertical: ScrollBar { }
                // Pulled down past the top: reload.
                onDragEnded: if (contentY < -originY - 80) page.model.reload()
                Keys.onReturnPressed: page.model.openOrder(currentIndex)
                Keys.onEnterPressed: page.model.openOrder(currentIndex)
                delegate: PurchaseOrderCard {
                    required property int index
                    required orderNo
                    required supplierName
                    required badgeLetter
                    required statusText
                    required property string statusKey
                    required dateText
                    required itemsText
                    required totalText
                    width: ListView.view.width
                    statusTone: page.model.toneOf(statusKey)
                    current: list.activeFocus && list.currentIndex === index
                    onTapped: page.model.openOrder(index)
                }
            }
            RoundButton {
                objectName: "newOrderButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                text: "New Order"
                icon.source: "qrc:/assets/icons/add.svg"
                highlighted: true
                radius: 16
                padding: 16
                ToolTip.visible: hovered
                ToolTip.text: "New purchase order (Ctrl+N)"
                onClicked: page.model.newOrder()
            }
        }
    }
}
