import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Label–value rows as a screen model lists them; strong rows in bold.
ColumnLayout {
    id: rowsView
    property var rows
    spacing: 4
    Repeater {
        model: rowsView.rows
        delegate: RowLayout {
            id: row
            required property string label
            required property string value
            required property bool strong
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: row.label
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: row.strong ? Font.DemiBold : Font.Normal
                color: AppTheme.textMain
            }
            Label {
                text: row.value
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: row.strong ? Font.DemiBold : Font.Normal
                color: AppTheme.textMain
            }
        }
    }
}
