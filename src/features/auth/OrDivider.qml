import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

RowLayout {
    Layout.fillWidth: true
    spacing: 12
    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
    Label { text: "OR"; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.textSecondary }
    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
}
