import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The customer book. Keyboard: typing searches, Down goes to the cards (arrows move, Enter
// opens, E edits, Delete deletes), Ctrl+N adds, Escape goes back.
Page {
    id: page
    objectName: "CustomerListScreen"
    readonly property CustomerListScreenModel model: CustomerListScreenModel { }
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
    // A view emptied and filled again may have lost its current row.
    function enterList(view) {
        if (view.count === 0)
            return
        if (view.currentIndex < 0)
            view.currentIndex = 0
        view.forceActiveFocus()
    }
    Shortcut { sequence: "Ctrl+N"; enabled: InputScope.active; onActivated: page.model.addCustomer() }
    Shortcut { sequence: "Ctrl+F"; enabled: InputScope.active; onActivated: search.forceActiveFocus() }

    header: PageHeader {
        title: "Customers"
        showBack: true
        onBackClicked: App.navigator.pop()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        TextField {
            id: search
            objectName: "customerSearchField"
            Layout.fillWidth: true
            placeholderText: "Search by Name or Mobile"
            leftPadding: 40
            rightPadding: clear.visible ? 44 : 12
            text: page.model.searchText
            onTextEdited: page.model.searchText = text
            Keys.onDownPressed: page.enterList(grid)
            KeyNavigation.tab: grid
            Image {
                anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/assets/icons/search.svg"; width: 20; height: 20; sourceSize: Qt.size(40, 40); opacity: 0.6
            }
            ToolButton {
                id: clear
                objectName: "clearSearchButton"
                anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                visible: search.text.length > 0
                icon.source: "qrc:/assets/icons/close.svg"
                icon.color: AppTheme.textSecondary
                onClicked: { page.model.clearSearch(); search.forceActiveFocus() }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; running: page.model.loading; visible: running }
            EmptyStateWidget {
                anchors.centerIn: parent
                visible: !page.model.loading && grid.count === 0
                icon: "qrc:/assets/icons/people.svg"
                message: "No customers found"
            }
            GridView {
                id: grid
                objectName: "customerGrid"
                readonly property int columns: page.model.columnsFor(width)
                readonly property int gap: columns > 1 ? 12 : 8
                anchors.fill: parent
                visible: !page.model.loading
                clip: true
                model: page.model.customers
                cellWidth: width / columns
                cellHeight: columns > 1 ? Math.round(cellWidth / 3.5) : 88
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: false
                currentIndex: 0
                // A reload empties the list and leaves no current row; keys act on the first again.
                onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0
                ScrollBar.vertical: ScrollBar { }
                Keys.onReturnPressed: page.model.openCustomer(currentIndex)
                Keys.onEnterPressed: page.model.openCustomer(currentIndex)
                Keys.onDeletePressed: page.model.deleteCustomer(currentIndex)
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_E && event.modifiers === Qt.NoModifier) {
                        page.model.editCustomer(currentIndex)
                        event.accepted = true
                    }
                }
                Keys.onUpPressed: (event) => {
                    if (currentIndex < columns) search.forceActiveFocus()
                    else moveCurrentIndexUp()
                }
                delegate: Item {
                    required property int index
                    required property string name
                    required property string badgeLetter
                    required property string mobile
                    required property bool hasDebt
                    required property string balanceLabel
                    required property string balanceText
                    width: grid.cellWidth
                    height: grid.cellHeight
                    CustomerCard {
                        anchors.fill: parent
                        anchors.rightMargin: grid.columns > 1 && index % 2 === 0 ? grid.gap / 2 : 0
                        anchors.leftMargin: grid.columns > 1 && index % 2 === 1 ? grid.gap / 2 : 0
                        anchors.bottomMargin: grid.gap
                        name: parent.name
                        badgeLetter: parent.badgeLetter
                        mobile: parent.mobile
                        hasDebt: parent.hasDebt
                        balanceLabel: parent.balanceLabel
                        balanceText: parent.balanceText
                        current: grid.activeFocus && grid.currentIndex === parent.index
                        onOpened: page.model.openCustomer(parent.index)
                        onEditRequested: page.model.editCustomer(parent.index)
                        onDeleteRequested: page.model.deleteCustomer(parent.index)
                    }
                }
            }
            RoundButton {
                objectName: "addCustomerButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                text: "Add Customer"
                icon.source: "qrc:/assets/icons/person_add.svg"
                highlighted: true
                radius: 16
                padding: 16
                ToolTip.visible: hovered
                ToolTip.text: "Add a customer (Ctrl+N)"
                onClicked: page.model.addCustomer()
            }
        }
    }
}
