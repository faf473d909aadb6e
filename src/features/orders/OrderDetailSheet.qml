import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// One order in full, as a sheet from the bottom (70% of the window, dragged between 50% and
// 95%). A completed order can be returned from here (R or the red button).
AppDialog {
    id: sheet
    objectName: "orderDetailSheet"
    property string orderId
    property string statusText
    property string statusTone
    property string paymentStatusText
    property string paymentTone
    property string timeText
    property string customerName
    property string customerLetter
    property string customerPhone
    property var items: []
    property string subtotalText
    property string taxText
    property string creditText
    property string paidText
    property string totalText
    property string paymentMethod
    property bool isCash
    property var payments: []
    property bool canReturn
    property bool returning
    property string creditNoteNo
    property real share: 0.7

    anchors.centerIn: undefined
    x: (parent.width - width) / 2
    y: parent.height - height
    width: Math.min(parent.width, 720)
    height: parent.height * share
    padding: 0
    topPadding: 0
    header: null
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: closeButton.forceActiveFocus()
    Shortcut { sequence: "R"; enabled: InputScope.active && sheet.canReturn && !sheet.returning; onActivated: sheet.answer("return") }
    Shortcut { sequence: "C"; enabled: InputScope.active && sheet.creditNoteNo !== ""; onActivated: sheet.answer("creditNote") }

    component Pill: Rectangle {
        property alias text: label.text
        property color tint
        implicitWidth: label.implicitWidth + 14
        implicitHeight: 22
        radius: 11
        color: Qt.alpha(tint, 0.15)
        Text { id: label; anchors.centerIn: parent; color: parent.tint; font.pixelSize: 11; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
    }
    component Line: RowLayout {
        property string label
        property string value
        property color tint: AppTheme.textMain
        property bool big: false
        Layout.fillWidth: true
        Text { Layout.fillWidth: true; text: parent.label; textFormat: Text.PlainText; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily; font.pixelSize: parent.big ? 17 : 14; font.bold: parent.big }
        Text { text: parent.value; color: parent.tint; font.family: AppTheme.fontFamily; font.pixelSize: parent.big ? 20 : 14; font.bold: parent.big }
    }

    contentItem: ColumnLayout {
        spacing: 0
        // The handle: drag to resize the sheet.
        Item {
            Layout.fillWidth: true
            implicitHeight: 24
            Rectangle { anchors.centerIn: parent; width: 40; height: 4; radius: 2; color: AppTheme.divider }
            DragHandler {
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                property real startShare
                onActiveChanged: if (active) startShare = sheet.share
                onTranslationChanged: sheet.share = Math.max(0.5, Math.min(0.95, startShare - translation.y / sheet.parent.height))
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            ColumnLayout {
                x: 20
                width: parent.width - 40
                spacing: 12
                RowLayout {
                    spacing: 8
                    Text { Layout.fillWidth: true; text: sheet.title; color: AppTheme.textMain; font: AppTheme.titleLarge }
                    Pill { text: sheet.statusText; tint: AppTheme.tone(sheet.statusTone) }
                    Pill { text: sheet.paymentStatusText; tint: AppTheme.tone(sheet.paymentTone) }
                }
                Text { text: sheet.timeText; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 64
                    radius: 10
                    color: AppTheme.helpBoxBackground
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 40; Layout.preferredHeight: 40; radius: 20; color: AppTheme.primary
                            Text { anchors.centerIn: parent; text: sheet.customerLetter; color: AppTheme.textOnPrimary; font.bold: true; font.family: AppTheme.fontFamily }
                        }
                        ColumnLayout {
                            spacing: 2
                            Text { text: sheet.customerName; color: AppTheme.textMain; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
                            Text { visible: sheet.customerPhone !== ""; text: sheet.customerPhone; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                        }
                    }
                }
                Text { text: "Items"; color: AppTheme.textMain; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
                Repeater {
                    model: sheet.items
                    Line { required property var modelData; label: modelData.label; value: modelData.text }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
                Line { label: "Subtotal"; value: sheet.subtotalText }
                Line { label: "Tax"; value: sheet.taxText }
                Line { visible: sheet.creditText !== ""; label: "Credit Used"; value: sheet.creditText; tint: AppTheme.tone("green") }
                Line { label: "Paid Amount"; value: sheet.paidText }
                Line { label: "Total"; value: sheet.totalText; big: true }
                RowLayout {
                    spacing: 8
                    Image { source: sheet.isCash ? "qrc:/assets/icons/cash.svg" : "qrc:/assets/icons/online.svg"; width: 18; height: 18; sourceSize: Qt.size(36, 36) }
                    Text { text: "Paid via " + sheet.paymentMethod; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                }
                Repeater {
                    model: sheet.payments
                    Line { required property var modelData; label: "   " + modelData.label; value: modelData.text }
                }
                Line { label: "Payment Status"; value: sheet.paymentStatusText; tint: AppTheme.tone(sheet.paymentTone) }
                Line { visible: sheet.creditNoteNo !== ""; label: "Credit Note"; value: sheet.creditNoteNo }
                Item { implicitHeight: 8 }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12
            Button {
                id: closeButton
                objectName: "orderCloseButton"
                text: "Close"
                flat: true
                onClicked: sheet.answer(null)
                Keys.onReturnPressed: sheet.answer(null)
            }
            Button {
                objectName: "creditNoteButton"
                visible: sheet.creditNoteNo !== ""
                text: "Credit Note"
                icon.source: "qrc:/assets/icons/receipt.svg"
                ToolTip.visible: hovered
                ToolTip.text: "Show, print or save the credit note (C)"
                onClicked: sheet.answer("creditNote")
                Keys.onReturnPressed: sheet.answer("creditNote")
            }
            Button {
                objectName: "returnOrderButton"
                Layout.fillWidth: true
                visible: sheet.canReturn
                enabled: !sheet.returning
                text: "Return Order"
                highlighted: true
                Material.accent: AppTheme.tone("red")
                ToolTip.visible: hovered
                ToolTip.text: "Return this order (R)"
                onClicked: sheet.answer("return")
                Keys.onReturnPressed: sheet.answer("return")
            }
        }
    }
}
