import QtQuick
import QtQuick.Layouts
import Quivo

// A label and its amount on the receipt.
RowLayout {
    id: line
    required property var row
    property color tint: AppTheme.textMain
    readonly property bool strong: row.emphasis === ReceiptRow.Bold
    Layout.fillWidth: true
    Text { Layout.fillWidth: true; text: line.row.label; color: line.tint; font.bold: line.strong; font.family: AppTheme.fontFamily; wrapMode: Text.Wrap }
    Text { text: line.row.amountText; color: line.tint; font.bold: line.strong; font.family: AppTheme.fontFamily }
}
