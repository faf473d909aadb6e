import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Checkout: customer, payment method, money received, wallet, what is left to pay later.
// Enter completes the order; it answers once.
AppDialog {
    id: dialog
    objectName: "posCheckoutDialog"
    required property PosCheckoutModel model
    closePolicy: Popup.CloseOnEscape
    width: Math.min(parent.width - 32, 500)
    height: Math.min(parent.height - 32, implicitHeight)
    padding: 20

    function complete() {
        if (!model.customerNeeded)
            answer("complete")
    }
    onOpened: amount.forceActiveFocus()

    contentItem: Flickable {
        implicitHeight: body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        ColumnLayout {
            id: body
            width: parent.width
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 0
                    Text { text: "Checkout"; font: AppTheme.titleLarge; color: AppTheme.textMain }
                    Text { text: dialog.model.lineCount + " items"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                }
                Item { Layout.fillWidth: true }
                Text { objectName: "checkoutTotal"; text: dialog.model.totalText; font.pixelSize: 24; font.bold: true; color: AppTheme.primary; font.family: AppTheme.fontFamily }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: who.implicitHeight + 20
                radius: 10
                color: AppTheme.helpBoxBackground
                RowLayout {
                    id: who
                    anchors.fill: parent
                    anchors.margins: 10
                    Image { source: "qrc:/assets/icons/person.svg"; width: 28; height: 28; sourceSize.width: 56; opacity: dialog.model.hasCustomer ? 1 : 0.5 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text { text: dialog.model.hasCustomer ? dialog.model.customerName : "No customer selected"; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                        Text {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            wrapMode: Text.Wrap
                            text: dialog.model.hasCustomer ? dialog.model.walletNote : dialog.model.customerHint
                            color: !dialog.model.hasCustomer ? AppTheme.textSecondary : dialog.model.credit > 0 ? AppTheme.success : AppTheme.error
                            font.family: AppTheme.fontFamily; font.pixelSize: 12
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text { text: "Customer"; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "changeCustomerButton"
                    flat: true
                    icon.source: "qrc:/assets/icons/person_add.svg"
                    text: dialog.model.hasCustomer ? "Change Customer" : "Select / Add Customer"
                    onClicked: dialog.answer("customer")
                }
            }
            RowLayout {
                visible: dialog.model.walletOffered
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text { text: "Use Wallet Balance"; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                    Text { objectName: "walletAvailable"; text: dialog.model.availableText; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.success }
                }
                Switch {
                    objectName: "useWalletSwitch"
                    checked: dialog.model.useWallet
                    onToggled: dialog.model.useWallet = checked
                }
            }
            Text {
                objectName: "offlineNote"
                Layout.fillWidth: true
                visible: text.length > 0
                wrapMode: Text.Wrap
                text: dialog.model.offlineNote
                color: dialog.model.walletUsed ? AppTheme.error : AppTheme.textSecondary
                font.family: AppTheme.fontFamily; font.pixelSize: 12
            }
            Text { text: "Payment Method"; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: dialog.model.paymentMethods
                    Rectangle {
                        id: method
                        required property string modelData
                        readonly property bool chosen: dialog.model.paymentMethod === modelData
                        objectName: "paymentMethod" + modelData
                        // Tab reaches the cards; arrows move the choice, Space picks the focused one.
                        activeFocusOnTab: true
                        Keys.onLeftPressed: dialog.model.stepPaymentMethod(-1)
                        Keys.onRightPressed: dialog.model.stepPaymentMethod(1)
                        Keys.onSpacePressed: dialog.model.paymentMethod = modelData
                        Layout.fillWidth: true
                        height: 64
                        radius: 10
                        color: chosen ? AppTheme.helpBoxBackground : "transparent"
                        border.width: chosen || activeFocus ? 2 : 1
                        border.color: chosen ? AppTheme.primary : activeFocus ? AppTheme.textSecondary : AppTheme.divider
                        Column {
                            anchors.centerIn: parent
                            spacing: 4
                            Image {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 22; height: 22; sourceSize.width: 44
                                source: method.modelData === "Cash" ? "qrc:/assets/icons/cash.svg"
                                      : method.modelData === "Online" ? "qrc:/assets/icons/online.svg" : "qrc:/assets/icons/payment.svg"
                            }
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: method.modelData; font.bold: method.chosen; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                        }
                        MouseArea { anchors.fill: parent; onClicked: dialog.model.paymentMethod = method.modelData }
                    }
                }
            }
            Text { text: "Amount Received"; font.family: AppTheme.fontFamily; color: AppTheme.textSecondary }
            TextField {
                id: amount
                objectName: "amountReceived"
                Layout.fillWidth: true
                text: dialog.model.receivedText
                leftPadding: 32
                font.pixelSize: 22; font.bold: true
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                selectByMouse: true
                onTextEdited: dialog.model.receivedText = text
                onAccepted: dialog.complete()
                // The method without leaving the amount: Page Up / Page Down step through them.
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                        dialog.model.stepPaymentMethod(event.key === Qt.Key_PageUp ? -1 : 1)
                        event.accepted = true
                    }
                }
                Text { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; text: "₹ "; font.pixelSize: 20; color: AppTheme.textSecondary }
            }
            Text { text: "Enter completes the order · Page Up/Down changes the method · Escape cancels"; wrapMode: Text.Wrap; Layout.fillWidth: true
                color: AppTheme.textSecondary; font.pixelSize: 11; font.family: AppTheme.fontFamily }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: summary.implicitHeight + 20
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: AppTheme.divider
                GridLayout {
                    id: summary
                    anchors.fill: parent
                    anchors.margins: 10
                    columns: 2
                    rowSpacing: 4
                    Text { text: "Total Bill"; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { Layout.alignment: Qt.AlignRight; text: dialog.model.totalText; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.model.walletUsed; text: "Wallet Deduction"; color: AppTheme.success; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.model.walletUsed; Layout.alignment: Qt.AlignRight; text: dialog.model.walletUsedText; color: AppTheme.success; font.family: AppTheme.fontFamily }
                    Text { text: "Cash / Online Paid"; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { Layout.alignment: Qt.AlignRight; text: dialog.model.paidText; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.model.roundOffShown; text: "Round Off Deduction"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { visible: dialog.model.roundOffShown; Layout.alignment: Qt.AlignRight; text: dialog.model.roundOffText; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Rectangle { Layout.columnSpan: 2; Layout.fillWidth: true; height: 1; color: AppTheme.divider }
                    Text { text: "Balance (Pay Later)"; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Text {
                        objectName: "balanceText"
                        Layout.alignment: Qt.AlignRight
                        text: dialog.model.balanceText
                        font.bold: true; font.pixelSize: 17; font.family: AppTheme.fontFamily
                        color: dialog.model.balanceDue ? AppTheme.error : AppTheme.textSecondary
                    }
                }
            }
            Text {
                visible: dialog.model.customerNeeded
                text: "Please select a customer to create order."
                color: AppTheme.error
                font.family: AppTheme.fontFamily
            }
        }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; onClicked: dialog.answer(null) }
        Button {
            objectName: "completeOrderButton"
            text: "COMPLETE ORDER"
            icon.source: "qrc:/assets/icons/check.svg"
            highlighted: true
            enabled: !dialog.model.customerNeeded && !dialog.answered
            implicitWidth: 220
            onClicked: dialog.complete()
            Keys.onReturnPressed: dialog.complete()
        }
    }
}
