import QtQuick
import QtQuick.Layouts
import Quivo

// Label on the left, amount text on the right; bold rows stand out.
ColumnLayout {
    id: rows
    property var model: []
    spacing: 6
    Repeater {
        model: rows.model
        RowLayout {
            required property var modelData
            Layout.fillWidth: true
            Text { Layout.fillWidth: true; text: modelData.label; color: AppTheme.textMain; font.bold: !!modelData.bold; wrapMode: Text.WordWrap; font.family: AppTheme.fontFamily }
            Text { text: modelData.text; color: AppTheme.textMain; font.bold: !!modelData.bold; font.family: AppTheme.fontFamily }
        }
    }
}
