import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The wide layout's cart: customer, lines, totals, discount editor, checkout.
Rectangle {
    id: panel
    required property PosScreenModel model
    property Item searchField
    readonly property alias lines: lines
    readonly property CartProvider cart: model.cart
    color: AppTheme.surface

    // The discount editor takes the cart's discount whenever it changes, and otherwise keeps
    // what the cashier chose but has not applied yet.
    property bool percentChosen: true
    property bool synced: false
    property real lastFigure: 0
    property bool lastPercent: true
    function syncDiscount() {
        if (synced && cart.discountValue === lastFigure && cart.isPercentageDiscount === lastPercent)
            return
        discountField.text = panel.model.discountFieldText(cart.discountValue)
        percentChosen = cart.isPercentageDiscount
        lastFigure = cart.discountValue
        lastPercent = cart.isPercentageDiscount
        synced = true
    }
    Connections { target: panel.cart; function onChanged() { panel.syncDiscount() } }
    Component.onCompleted: syncDiscount()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            Image { source: "qrc:/assets/icons/person.svg"; width: 22; height: 22; sourceSize.width: 44 }
            Text {
                Layout.fillWidth: true
                text: panel.cart.hasCustomer ? panel.cart.customerName : "Walk-in Customer"
                elide: Text.ElideRight
                font.bold: true; font.family: AppTheme.fontFamily; font.pixelSize: 15
                color: AppTheme.textMain
            }
            RaisedButton {
                objectName: "addCustomerButton"
                visible: !panel.cart.hasCustomer
                text: "Add Customer"
                icon.source: "qrc:/assets/icons/person_add.svg"
                highlighted: true
                onClicked: panel.model.chooseCustomer()
            }
            ToolButton {
                icon.source: "qrc:/assets/icons/restart.svg"
                icon.color: AppTheme.error
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: "Reset Transaction"
                onClicked: panel.cart.clearCart()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }

        ListView {
            id: lines
            objectName: "posCartLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.model.cartLines
            activeFocusOnTab: true
            currentIndex: panel.model.selectedLine
            KeyNavigation.tab: checkoutButton
            Keys.onUpPressed: panel.model.selectedLine = Math.max(0, panel.model.selectedLine - 1)
            Keys.onDownPressed: panel.model.selectedLine = Math.min(count - 1, panel.model.selectedLine + 1)
            Keys.onPressed: event => {
                if (event.text === "+" || event.key === Qt.Key_Plus) { panel.model.changeSelectedQuantity(1); event.accepted = true }
                else if (event.text === "-" || event.key === Qt.Key_Minus) { panel.model.changeSelectedQuantity(-1); event.accepted = true }
                else if (event.key === Qt.Key_Delete) { panel.model.removeSelectedLine(); event.accepted = true }
            }
            onActiveFocusChanged: if (activeFocus && panel.model.selectedLine < 0) panel.model.selectedLine = count - 1
            Rectangle { anchors.fill: parent; color: "transparent"; border.width: lines.activeFocus ? 2 : 0; border.color: AppTheme.primary }
            delegate: PosCartLine { width: lines.width; till: panel.model }
            Column {
                anchors.centerIn: parent
                visible: lines.count === 0
                spacing: 8
                Image { anchors.horizontalCenter: parent.horizontalCenter; source: "qrc:/assets/icons/cart.svg"; width: 64; height: 64; sourceSize.width: 128; opacity: 0.25 }
                Text { text: "Cart is empty"; color: AppTheme.textSecondary; font: AppTheme.bodyLarge }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 24
            color: AppTheme.helpBoxBackground
            radius: 16
            ColumnLayout {
                id: footer
                anchors.fill: parent
                anchors.margins: 12
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    PosActionBtn { icon: "qrc:/assets/icons/pause.svg"; label: "Hold"; tint: "#FB8C00"; onClicked: panel.model.hold() }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        rowSpacing: 2
                        Text { Layout.fillWidth: true; text: "Subtotal"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                        Text { Layout.alignment: Qt.AlignRight; text: "₹" + panel.money(panel.cart.subtotal); color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                        Text { text: panel.cart.taxLabel; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                        Text { Layout.alignment: Qt.AlignRight; text: "₹" + panel.money(panel.cart.tax); color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                        Text { text: "Discount"; color: AppTheme.primary; font.family: AppTheme.fontFamily }
                        Text { Layout.alignment: Qt.AlignRight; text: "- ₹" + panel.money(panel.cart.discountAmount); color: AppTheme.primary; font.bold: true; font.family: AppTheme.fontFamily }
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: editor.implicitHeight + 12
                    color: "transparent"
                    radius: 8
                    border.width: 1
                    border.color: AppTheme.divider
                    RowLayout {
                        id: editor
                        anchors.fill: parent
                        anchors.margins: 6
                        RadioButton { id: percentChoice; text: "% Discount"; checked: panel.percentChosen; onClicked: panel.percentChosen = true }
                        RadioButton { text: "₹ Flat"; checked: !panel.percentChosen; onClicked: panel.percentChosen = false }
                        TextField {
                            id: discountField
                            objectName: "discountField"
                            Layout.fillWidth: true
                            placeholderText: panel.percentChosen ? "Enter % (e.g. 10)" : "Enter amount (e.g. 100)"
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            onAccepted: panel.applyDiscount()
                        }
                        RaisedButton { text: "Apply"; onClicked: panel.applyDiscount() }
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
                RowLayout {
                    Layout.fillWidth: true
                    Text { text: "Total"; font.pixelSize: 18; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                    Item { Layout.fillWidth: true }
                    Text { objectName: "cartTotal"; text: "₹" + panel.money(panel.cart.total); font.pixelSize: 22; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.primary }
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: panel.model.roundOffText.length > 0
                    Text { text: "Round Off (if pay later)"; font.pixelSize: 12; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Item { Layout.fillWidth: true }
                    Text { text: panel.model.roundOffText; font.pixelSize: 12; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                }
                RaisedButton {
                    id: checkoutButton
                    objectName: "checkoutButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    text: "CHECKOUT"
                    icon.source: "qrc:/assets/icons/payment.svg"
                    highlighted: true
                    ToolTip.visible: hovered
                    ToolTip.text: "Checkout (F4)"
                    KeyNavigation.tab: panel.searchField
                    onClicked: panel.model.checkout()
                    Keys.onReturnPressed: panel.model.checkout()
                    Keys.onEnterPressed: panel.model.checkout()
                }
            }
        }
    }

    function money(value: real): string { return panel.model.amount(value, 2) }
    function applyDiscount() {
        model.applyDiscountText(percentChosen, discountField.text)
        lastFigure = cart.discountValue
        lastPercent = cart.isPercentageDiscount
    }
}
