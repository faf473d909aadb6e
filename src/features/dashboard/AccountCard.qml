import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Who is signed in, and the way out.
Rectangle {
    id: card
    implicitHeight: column.implicitHeight + 48
    radius: 16
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider
    readonly property var user: App.auth.user

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 8
        Label { text: card.user.name || "Signed in"; font: AppTheme.displayMedium; color: AppTheme.textMain; elide: Text.ElideRight; Layout.fillWidth: true }
        Label { text: card.user.email || ""; visible: text.length > 0; font: AppTheme.bodyMedium; color: AppTheme.textSecondary }
        Label {
            text: [card.user.shopType || "", App.auth.roleLabel].filter(function (s) { return s.length > 0 }).join("  •  ")
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
        }
        PrimaryButton {
            objectName: "accountSignOut"
            Layout.topMargin: 16
            text: "Sign Out"
            handler: function () { App.signOut() }
        }
    }
}
