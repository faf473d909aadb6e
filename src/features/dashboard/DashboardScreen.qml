import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The shop's home page. Its figures arrive with the dashboard work; for now it says who is
// signed in, opens the till and offers sign-out.
Page {
    id: page
    objectName: "DashboardScreen"
    background: Rectangle { color: AppTheme.pageBackground }
    header: PageHeader {
        title: "Dashboard"
        ToolButton {
            objectName: "signOutButton"
            icon.source: "qrc:/assets/icons/logout.svg"
            icon.color: AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Sign Out"
            onClicked: App.signOut()
        }
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(420, page.width - 48)
        spacing: 16
        AccountCard { Layout.fillWidth: true }
        Button {
            objectName: "posEntry"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            text: "POS"
            icon.source: "qrc:/assets/icons/cart.svg"
            highlighted: true
            focus: true
            ToolTip.visible: hovered
            ToolTip.text: "Open the till (Enter)"
            onClicked: App.navigator.push("PosScreen")
            Keys.onReturnPressed: App.navigator.push("PosScreen")
            KeyNavigation.down: customersEntry
        }
        // The work screens, until the drawer and quick actions arrive.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                id: customersEntry
                objectName: "customersEntry"
                Layout.fillWidth: true
                text: "Customers"
                icon.source: "qrc:/assets/icons/people.svg"
                onClicked: App.navigator.push("CustomerListScreen")
                Keys.onReturnPressed: clicked()
                KeyNavigation.right: ordersEntry
            }
            Button {
                id: ordersEntry
                objectName: "ordersEntry"
                Layout.fillWidth: true
                text: "Orders"
                icon.source: "qrc:/assets/icons/receipt.svg"
                onClicked: App.navigator.push("OrdersListScreen")
                Keys.onReturnPressed: clicked()
            }
        }
    }
}
