import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The suppliers. Keyboard: arrows move through the cards, E edits, Delete deletes, Ctrl+N adds,
// Escape goes back.
Page {
    id: page
    objectName: "SupplierListScreen"
    readonly property SupplierListScreenModel model: SupplierListScreenModel { }
    property bool started: false
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: {
        list.forceActiveFocus()
        if (!started) {
            started = true
            model.start()
        }
    }
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "Ctrl+N"; enabled: InputScope.active; onActivated: page.model.addSupplier() }

    header: PageHeader {
        title: "Suppliers"
        showBack: true
        onBackClicked: App.navigator.pop()
    }

    Item {
        anchors.fill: parent
        BusyIndicator { anchors.centerIn: parent; running: page.model.loading; visible: running }
        EmptyStateWidget {
            anchors.centerIn: parent
            visible: !page.model.loading && list.count === 0
            icon: "qrc:/assets/icons/truck.svg"
            message: "No suppliers found"
        }
        ListView {
            id: list
            objectName: "supplierList"
            anchors.fill: parent
            anchors.margins: 16
            anchors.bottomMargin: 0
            visible: !page.model.loading
            clip: true
            spacing: 8
            model: page.model.suppliers
            currentIndex: 0
            // A reload empties the list and leaves no current row; keys act on the first again.
            onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: false
            footer: Item { width: 1; height: 88 }
            ScrollBar.vertical: ScrollBar { }
            Keys.onReturnPressed: page.model.editSupplier(currentIndex)
            Keys.onEnterPressed: page.model.editSupplier(currentIndex)
            Keys.onDeletePressed: page.model.deleteSupplier(currentIndex)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_E && event.modifiers === Qt.NoModifier) {
                    page.model.editSupplier(currentIndex)
                    event.accepted = true
                }
            }
            delegate: SupplierCard {
                required property int index
                required title
                required avatarLetter
                required contactName
                required phone
                width: ListView.view.width
                current: list.activeFocus && list.currentIndex === index
                onEditRequested: page.model.editSupplier(index)
                onDeleteRequested: page.model.deleteSupplier(index)
            }
        }
        RoundButton {
            objectName: "addSupplierButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            text: "Add Supplier"
            icon.source: "qrc:/assets/icons/add.svg"
            highlighted: true
            radius: 16
            padding: 16
            ToolTip.visible: hovered
            ToolTip.text: "Add a supplier (Ctrl+N)"
            onClicked: page.model.addSupplier()
        }
    }
}
