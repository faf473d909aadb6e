import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Outlined full-width button with the Google mark.
Button {
    id: control
    Layout.fillWidth: true
    implicitHeight: 56
    hoverEnabled: true
    // Keyboard users see where they are; Enter presses like Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: RowLayout {
        spacing: 12
        Item { Layout.fillWidth: true }
        Image { source: "qrc:/assets/icons/google.svg"; sourceSize.width: 48; sourceSize.height: 48; Layout.preferredWidth: 22; Layout.preferredHeight: 22 }
        Label { text: control.text; font.family: AppTheme.fontFamily; font.pixelSize: 16; font.weight: Font.Medium; color: AppTheme.textMain }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        radius: 30
        color: control.hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.06) : "transparent"
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? AppTheme.primary : AppTheme.divider
    }
}
