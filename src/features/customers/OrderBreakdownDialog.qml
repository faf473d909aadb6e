import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Items, how the order amount was reached, and how it was paid.
AppDialog {
    id: dialog
    objectName: "orderBreakdownDialog"
    property var items: []
    property var orderRows: []
    property var paymentRows: []
    width: Math.min(parent.width - 32, 520)
    height: Math.min(parent.height - 32, implicitHeight)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: closeButton.forceActiveFocus()

    component Heading: Text { color: AppTheme.primary; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily; Layout.topMargin: 8 }

    contentItem: ScrollView {
        clip: true
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            spacing: 6
            Heading { text: "Items" }
            AmountRows { Layout.fillWidth: true; model: dialog.items }
            Heading { text: "Order Breakdown" }
            AmountRows { Layout.fillWidth: true; model: dialog.orderRows }
            Heading { text: "Payment Summary" }
            AmountRows { Layout.fillWidth: true; model: dialog.paymentRows }
        }
    }
    footer: DialogButtonBox {
        Button { id: closeButton; text: "Close"; flat: true; onClicked: dialog.answer(null); Keys.onReturnPressed: dialog.answer(null) }
    }
}
