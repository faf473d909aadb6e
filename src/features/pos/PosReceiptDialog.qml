import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The receipt of a completed sale. Escape or Close closes; print; share over WhatsApp.
AppDialog {
    id: dialog
    objectName: "posReceiptDialog"
    required property PosReceiptModel model
    readonly property receipt receipt: model.receipt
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

    header: ColumnLayout {
        spacing: 2
        Image { Layout.alignment: Qt.AlignHCenter; Layout.topMargin: 16; source: "qrc:/assets/icons/receipt.svg"; width: 40; height: 40; sourceSize.width: 80 }
        Text { Layout.alignment: Qt.AlignHCenter; text: dialog.receipt.title; font: AppTheme.titleLarge; color: AppTheme.textMain }
        Repeater {
            model: dialog.receipt.sellerLines
            Text { required property string modelData; Layout.alignment: Qt.AlignHCenter; text: modelData; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
        }
        Text {
            objectName: "receiptStatusLine"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: dialog.availableWidth
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: dialog.receipt.statusLine
            color: dialog.receipt.pending ? AppTheme.error : AppTheme.success
            font.family: AppTheme.fontFamily
            font.bold: dialog.receipt.pending
        }
        Text {
            objectName: "printProblem"
            visible: dialog.model.printProblem.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Not printed: " + dialog.model.printProblem
            color: AppTheme.error
            font.family: AppTheme.fontFamily
        }
    }

    contentItem: Flickable {
        objectName: "receiptFlick"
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
                    Text { Layout.preferredWidth: 110; text: "Order ID"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { Layout.fillWidth: true; text: dialog.receipt.orderId; color: AppTheme.textMain; font.family: AppTheme.fontFamily; elide: Text.ElideMiddle }
                    Text { text: "Date"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { text: dialog.receipt.dateText; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { text: "Customer"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { text: dialog.receipt.customerName; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.phone.length > 0; text: "Phone"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.phone.length > 0; text: dialog.receipt.phone; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { text: "Payment"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { text: dialog.receipt.paymentMethod; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.invoiceNo.length > 0; text: "Invoice No"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.invoiceNo.length > 0; text: dialog.receipt.invoiceNo; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.buyerGstin.length > 0; text: "Buyer GSTIN"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.buyerGstin.length > 0; text: dialog.receipt.buyerGstin; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.buyerAddress.length > 0; text: "Buyer Address"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.buyerAddress.length > 0; Layout.fillWidth: true; text: dialog.receipt.buyerAddress; wrapMode: Text.WordWrap; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.taxInvoice; text: "Place of Supply"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.receipt.taxInvoice; text: dialog.receipt.placeOfSupply; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                }
            }
            Text { text: "Items"; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
            Repeater {
                model: dialog.receipt.items
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Text { Layout.fillWidth: true; text: modelData.text; elide: Text.ElideRight; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { text: modelData.amountText; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                }
            }
            Text { visible: dialog.receipt.taxInvoice; text: "GST Details"; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
            Repeater {
                model: dialog.receipt.gstLines
                ReceiptLine { required property var modelData; row: modelData; wrap: true; tint: dialog.tint(modelData.emphasis) }
            }
            Text { visible: dialog.receipt.taxInvoice; text: "Tax Summary"; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
            Repeater {
                model: dialog.receipt.taxRows
                ReceiptLine { required property var modelData; row: modelData; tint: dialog.tint(modelData.emphasis) }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
            Text { text: "Order Breakdown"; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
            Repeater {
                model: dialog.receipt.breakdownRows
                ReceiptLine { required property var modelData; row: modelData; tint: dialog.tint(modelData.emphasis) }
            }
            Text { text: "Payment Summary"; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
            Repeater {
                model: dialog.receipt.paymentRows
                ReceiptLine { required property var modelData; row: modelData; tint: dialog.tint(modelData.emphasis) }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
            ReceiptLine { row: dialog.receipt.settledRow; tint: AppTheme.textMain }
            // Money still due: the customer can pay it by UPI later, from this code.
            ColumnLayout {
                visible: dialog.receipt.upiLink.length > 0
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                QrCodeItem {
                    objectName: "receiptUpiQr"
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 168; implicitHeight: 168
                    text: dialog.receipt.upiLink
                }
                Text { Layout.alignment: Qt.AlignHCenter; text: dialog.receipt.upiCaption; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
            }
            Text {
                visible: dialog.receipt.taxInvoice
                Layout.fillWidth: true
                text: dialog.receipt.amountInWords
                wrapMode: Text.WordWrap
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.italic: true
            }
        }
    }
    footer: DialogButtonBox {
        Button { id: closeButton; objectName: "receiptCloseButton"; text: "Close"; flat: true; onClicked: dialog.answer(null); Keys.onReturnPressed: dialog.answer(null) }
        Button {
            objectName: "printButton"
            text: dialog.model.printLabel
            display: dialog.model.compactPrintButton(dialog.width) ? AbstractButton.IconOnly : AbstractButton.TextBesideIcon
            ToolTip.visible: hovered && display === AbstractButton.IconOnly
            ToolTip.text: text
            enabled: !dialog.model.printing
            icon.source: "qrc:/assets/icons/print.svg"
            onClicked: dialog.model.print()
            Keys.onReturnPressed: dialog.model.print()
        }
        Button {
            objectName: "shareButton"
            text: "Share via WhatsApp"
            icon.source: "qrc:/assets/icons/share.svg"
            highlighted: true
            onClicked: dialog.answer("share")
        }
    }
}
