import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The shop's home page. Its figures arrive with the dashboard work; for now it says who is
// signed in and offers sign-out.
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
    AccountCard {
        anchors.centerIn: parent
        width: Math.min(420, page.width - 48)
    }
}
