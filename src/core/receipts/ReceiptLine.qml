import QtQuick
import QtQuick.Layouts
import Quivo

// A label and its amount on the receipt.
Item {
    id: line
    required property var row
    property color tint: AppTheme.textMain
    // Long labels (an invoice line's HSN, quantity and rate) wrap instead of losing their end.
    property bool wrap: false
    readonly property bool strong: row.emphasis === ReceiptRow.Bold
    Layout.fillWidth: true
    implicitHeight: Math.max(label.implicitHeight, amount.implicitHeight) + 2
    Text {
        id: label
        anchors.left: parent.left
        anchors.right: amount.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: line.row.label
        textFormat: Text.PlainText // names and payment references come from outside
        color: line.tint
        font.bold: line.strong
        font.family: AppTheme.fontFamily
        elide: line.wrap ? Text.ElideNone : Text.ElideRight
        wrapMode: line.wrap ? Text.WordWrap : Text.NoWrap
    }
    Text {
        id: amount
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: line.row.amountText
        textFormat: Text.PlainText
        color: line.tint
        font.bold: line.strong
        font.family: AppTheme.fontFamily
    }
}
