import QtQuick
import QtQuick.Controls
import Quivo

// Label–value rows as a screen model lists them; strong rows in bold.
Column {
    id: rowsView
    property var rows
    spacing: 4
    Repeater {
        model: rowsView.rows
        delegate: Item {
            id: row
            required property string label
            required property string value
            required property bool strong
            width: rowsView.width
            height: Math.max(labelText.implicitHeight, valueText.implicitHeight)
            Label {
                id: labelText
                anchors.left: parent.left
                anchors.right: valueText.left
                anchors.rightMargin: 12
                text: row.label
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: row.strong ? Font.DemiBold : Font.Normal
                color: AppTheme.textMain
            }
            Label {
                id: valueText
                anchors.right: parent.right
                text: row.value
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: row.strong ? Font.DemiBold : Font.Normal
                color: AppTheme.textMain
            }
        }
    }
}
