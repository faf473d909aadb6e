import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A return's credit note, laid out as the till's tax invoice. Escape or Close closes;
// Ctrl+P prints, Ctrl+S saves it as a PDF in Documents.
AppDialog {
    id: dialog
    objectName: "creditNoteDialog"
    required property CreditNoteModel model
    readonly property receipt note: model.receipt
    closePolicy: Popup.CloseOnEscape
    width: Math.min(parent.width - 32, 560)
    height: Math.min(parent.height - 32, 720)
    padding: 16

    function tint(emphasis: int): color {
        switch (emphasis) {
        case ReceiptRow.Hint: return AppTheme.textSecondary
        case ReceiptRow.Primary: return AppTheme.primary
        case ReceiptRow.Positive: return AppTheme.success
        case ReceiptRow.Error: return AppTheme.error
        }
        return AppTheme.textMain
    }
    onOpened: closeButton.forceActiveFocus()
    Shortcut { sequence: "Ctrl+P"; enabled: InputScope.active; onActivated: dialog.model.print() }
    Shortcut { sequence: "Ctrl+S"; enabled: InputScope.active; onActivated: dialog.model.savePdf() }

    component Info: Text { color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
    component Value: Text { Layout.fillWidth: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily; wrapMode: Text.WordWrap }
    component Heading: Text { font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }

    header: ColumnLayout {
        spacing: 2
        Image { Layout.alignment: Qt.AlignHCenter; Layout.topMargin: 16; source: "qrc:/assets/icons/receipt.svg"; width: 40; height: 40; sourceSize.width: 80 }
        Text { Layout.alignment: Qt.AlignHCenter; text: dialog.note.title; font: AppTheme.titleLarge; color: AppTheme.textMain }
        Repeater {
            model: dialog.note.sellerLines
            Text { required property string modelData; Layout.alignment: Qt.AlignHCenter; text: modelData; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
        }
    }

    contentItem: Flickable {
        contentHeight: body.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar { }
        ColumnLayout {
            id: body
            width: parent.width
            spacing: 6
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 16
                radius: 8
                color: AppTheme.helpBoxBackground
                GridLayout {
                    id: info
                    anchors.fill: parent
                    anchors.margins: 8
                    columns: 2
                    Info { Layout.preferredWidth: 120; text: dialog.note.numberLabel }
                    Value { objectName: "creditNoteNumber"; text: dialog.note.invoiceNo; font.bold: true }
                    Info { text: "Date" }
                    Value { text: dialog.note.dateText }
                    Info { text: "Against Invoice" }
                    Value { objectName: "originalInvoice"; text: dialog.note.originalInvoice }
                    Info { text: "Order ID" }
                    Value { text: dialog.note.orderId; elide: Text.ElideMiddle; wrapMode: Text.NoWrap }
                    Info { text: "Customer" }
                    Value { text: dialog.note.customerName; font.bold: true }
                    Info { visible: dialog.note.buyerGstin.length > 0; text: "Buyer GSTIN" }
                    Value { visible: dialog.note.buyerGstin.length > 0; text: dialog.note.buyerGstin }
                    Info { text: "Place of Supply" }
                    Value { text: dialog.note.placeOfSupply }
                }
            }
            Heading { text: "Items Returned" }
            Repeater {
                model: dialog.note.gstLines
                ReceiptLine { required property var modelData; row: modelData; wrap: true; tint: dialog.tint(modelData.emphasis) }
            }
            Heading { text: "Tax Summary" }
            Repeater {
                model: dialog.note.taxRows
                ReceiptLine { required property var modelData; row: modelData; tint: dialog.tint(modelData.emphasis) }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
            Heading { text: dialog.note.breakdownTitle }
            Repeater {
                model: dialog.note.breakdownRows
                ReceiptLine { required property var modelData; row: modelData; tint: dialog.tint(modelData.emphasis) }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
            ReceiptLine { row: dialog.note.settledRow; tint: AppTheme.textMain }
            Text {
                Layout.fillWidth: true
                text: dialog.note.amountInWords
                wrapMode: Text.WordWrap
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.italic: true
            }
        }
    }
    footer: DialogButtonBox {
        Button { id: closeButton; objectName: "creditNoteCloseButton"; text: "Close"; flat: true; onClicked: dialog.answer(null); Keys.onReturnPressed: dialog.answer(null) }
        Button {
            objectName: "creditNotePdfButton"
            text: "Save PDF"
            ToolTip.visible: hovered
            ToolTip.text: "Save in Documents (Ctrl+S)"
            onClicked: dialog.model.savePdf()
            Keys.onReturnPressed: dialog.model.savePdf()
        }
        Button {
            objectName: "creditNotePrintButton"
            text: "Print"
            icon.source: "qrc:/assets/icons/print.svg"
            highlighted: true
            ToolTip.visible: hovered
            ToolTip.text: "Print (Ctrl+P)"
            onClicked: dialog.model.print()
            Keys.onReturnPressed: dialog.model.print()
        }
    }
}
