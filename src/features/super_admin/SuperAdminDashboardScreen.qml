import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The platform operator's console. Platform figures arrive with the console work.
Page {
    id: page
    objectName: "SuperAdminDashboardScreen"
    background: Rectangle { color: AppTheme.pageBackground }
    header: PageHeader {
        title: "Admin Console"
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
