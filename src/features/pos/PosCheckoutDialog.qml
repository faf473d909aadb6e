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
        if (model.canComplete)
            answer("complete")
    }
    // A new line takes the focus in its amount, filled with what is still due.
    function addLine() {
        const row = model.addLine()
        if (row >= 0)
            Qt.callLater(() => { const item = paymentLines.itemAt(row); if (item) item.focusAmount() })
    }
    function focusLine(row) {
        const item = paymentLines.itemAt(Math.max(0, Math.min(row, paymentLines.count - 1)))
        if (item) item.focusAmount()
    }
    onOpened: focusLine(0)
    Shortcut { sequence: "Ctrl+N"; enabled: InputScope.active && dialog.model.canAddLine; onActivated: dialog.addLine() }
    Shortcut { sequence: "Ctrl+G"; enabled: InputScope.active && dialog.model.changeChoiceOffered; onActivated: dialog.model.toggleGiveChange() }
    Shortcut {
        sequence: "Ctrl+Del"
        enabled: InputScope.active && paymentLines.count > 1
        onActivated: { const row = dialog.model.currentLine; dialog.model.removeLine(row); dialog.focusLine(row - 1) }
    }

    // Keeps the field that has the focus in sight as Tab walks down the lines.
    function reveal(item) {
        const top = item.mapToItem(body, 0, 0).y
        if (top < flick.contentY)
            flick.contentY = top
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(top + item.height - flick.height, Math.max(0, flick.contentHeight - flick.height))
    }

    contentItem: Flickable {
        id: flick
        objectName: "checkoutFlick"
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
            RowLayout {
                Layout.fillWidth: true
                Text { text: "Payment"; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "addPaymentLineButton"
                    flat: true
                    focusPolicy: Qt.NoFocus
                    enabled: dialog.model.canAddLine
                    text: "+ Add payment"
                    ToolTip.visible: hovered
                    ToolTip.text: "Another payment line (Ctrl+N or + in an amount)"
                    onClicked: dialog.addLine()
                }
            }
            Repeater {
                id: paymentLines
                model: dialog.model.lines
                delegate: ColumnLayout {
                    id: line
                    required property int index
                    required property string method
                    required property string amountText
                    required property string reference
                    required property bool referenceShown
                    required property bool removable
                    function focusAmount() { amountField.forceActiveFocus(); amountField.selectAll() }
                    Layout.fillWidth: true
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        // The line's method: Tab reaches it, ←/→ change it, then Tab to the amount.
                        Rectangle {
                            id: methodBox
                            objectName: "paymentLineMethod" + line.index
                            activeFocusOnTab: true
                            Keys.onLeftPressed: dialog.model.stepLineMethod(line.index, -1)
                            Keys.onRightPressed: dialog.model.stepLineMethod(line.index, 1)
                            onActiveFocusChanged: if (activeFocus) { dialog.model.currentLine = line.index; dialog.reveal(methodBox) }
                            implicitWidth: methods.implicitWidth + 4
                            implicitHeight: 48
                            radius: 10
                            color: "transparent"
                            border.width: activeFocus ? 2 : 1
                            border.color: activeFocus ? AppTheme.primary : AppTheme.divider
                            Row {
                                id: methods
                                anchors.centerIn: parent
                                spacing: 2
                                Repeater {
                                    model: dialog.model.paymentMethods
                                    Rectangle {
                                        id: chip
                                        required property string modelData
                                        readonly property bool chosen: line.method === modelData
                                        objectName: "paymentMethod" + modelData + (line.index > 0 ? line.index : "")
                                        width: dialog.model.methodChipWidth(dialog.width); height: 44; radius: 8
                                        color: chosen ? AppTheme.helpBoxBackground : "transparent"
                                        border.width: chosen ? 2 : 0
                                        border.color: AppTheme.primary
                                        Column {
                                            anchors.centerIn: parent
                                            Image {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                width: 18; height: 18; sourceSize.width: 36
                                                source: chip.modelData === "Cash" ? "qrc:/assets/icons/cash.svg"
                                                      : chip.modelData === "Online" ? "qrc:/assets/icons/online.svg" : "qrc:/assets/icons/payment.svg"
                                            }
                                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: chip.modelData === "Online" ? "UPI" : chip.modelData
                                                font.bold: chip.chosen; font.pixelSize: 12; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                                        }
                                        MouseArea { anchors.fill: parent; onClicked: dialog.model.setLineMethod(line.index, chip.modelData) }
                                    }
                                }
                            }
                        }
                        TextField {
                            id: amountField
                            objectName: line.index === 0 ? "amountReceived" : "paymentAmount" + line.index
                            Layout.fillWidth: true
                            text: line.amountText
                            leftPadding: 32
                            font.pixelSize: 20; font.bold: true
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            selectByMouse: true
                            onTextEdited: dialog.model.setLineAmount(line.index, text)
                            onAccepted: dialog.complete()
                            onActiveFocusChanged: if (activeFocus) { dialog.model.currentLine = line.index; dialog.reveal(amountField) }
                            // Page Up / Page Down change the method without leaving the amount;
                            // + (no amount has one) adds a line.
                            Keys.onPressed: event => {
                                if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                                    dialog.model.stepLineMethod(line.index, event.key === Qt.Key_PageUp ? -1 : 1)
                                    event.accepted = true
                                } else if (event.key === Qt.Key_Plus) {
                                    dialog.addLine()
                                    event.accepted = true
                                }
                            }
                            Text { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; text: "₹ "; font.pixelSize: 18; color: AppTheme.textSecondary }
                        }
                        ToolButton {
                            objectName: "removePaymentLine" + line.index
                            visible: line.removable
                            focusPolicy: Qt.NoFocus
                            icon.source: "qrc:/assets/icons/close.svg"
                            ToolTip.visible: hovered
                            ToolTip.text: "Remove this payment (Ctrl+Delete)"
                            onClicked: dialog.model.removeLine(line.index)
                        }
                    }
                    TextField {
                        id: referenceField
                        objectName: "paymentReference" + line.index
                        visible: line.referenceShown
                        Layout.fillWidth: true
                        text: line.reference
                        maximumLength: 64
                        placeholderText: line.method === "Online" ? "UPI transaction id (optional)" : "Card slip number (optional)"
                        selectByMouse: true
                        onTextEdited: dialog.model.setLineReference(line.index, text)
                        onAccepted: dialog.complete()
                        onActiveFocusChanged: if (activeFocus) { dialog.model.currentLine = line.index; dialog.reveal(referenceField) }
                    }
                }
            }
            // An Online line with the shop's UPI id set: the customer scans this for its exact amount.
            ColumnLayout {
                visible: dialog.model.qrLink.length > 0
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                QrCodeItem {
                    objectName: "checkoutUpiQr"
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 180; implicitHeight: 180
                    text: dialog.model.qrLink
                }
                Text { Layout.alignment: Qt.AlignHCenter; text: dialog.model.qrCaption; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
            }
            Text { text: "Enter completes · Tab: method, amount · Ctrl+N or +: another payment · Page Up/Down: method · Escape cancels"; wrapMode: Text.Wrap; Layout.fillWidth: true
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
                    Text { visible: dialog.model.excessText.length > 0; text: dialog.model.excessIsChange ? "Hand back" : "Extra paid"; color: AppTheme.success; font.family: AppTheme.fontFamily }
                    Text { objectName: "excessText"; visible: dialog.model.excessText.length > 0; Layout.alignment: Qt.AlignRight; text: dialog.model.excessText; font.bold: true; color: AppTheme.success; font.family: AppTheme.fontFamily }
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
            CheckBox {
                objectName: "giveChangeBox"
                visible: dialog.model.changeChoiceOffered
                focusPolicy: Qt.NoFocus
                checked: dialog.model.giveChange
                text: "Hand the extra back as change instead (Ctrl+G)"
                onToggled: dialog.model.giveChange = checked
            }
            Text {
                objectName: "tenderError"
                visible: dialog.model.tenderError.length > 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: dialog.model.tenderError
                color: AppTheme.error
                font.family: AppTheme.fontFamily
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
            enabled: dialog.model.canComplete && !dialog.answered
            implicitWidth: 220
            onClicked: dialog.complete()
            Keys.onReturnPressed: dialog.complete()
        }
    }
}
