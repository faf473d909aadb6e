import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The narrow layout's cart, pulled up from the bottom: a bar when low, the whole cart when high.
Rectangle {
    id: sheet
    required property PosScreenModel model
    property real areaHeight: 800
    property real share: 0.11
    readonly property CartProvider cart: model.cart
    readonly property bool expanded: height >= 300
    height: Math.max(72, areaHeight * share)
    radius: 24
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider
    activeFocusOnTab: true
    Behavior on share { enabled: !drag.active; NumberAnimation { duration: 280; easing.type: Easing.OutQuad } }

    function settle() {
        const stops = [0.11, 0.2, 0.85]
        let best = stops[0]
        for (const s of stops)
            if (Math.abs(s - share) < Math.abs(best - share))
                best = s
        share = best
    }
    Keys.onReturnPressed: share = 0.85
    Keys.onPressed: event => {
        if (event.text === "+") { model.changeSelectedQuantity(1); event.accepted = true }
        else if (event.text === "-") { model.changeSelectedQuantity(-1); event.accepted = true }
        else if (event.key === Qt.Key_Delete) { model.removeSelectedLine(); event.accepted = true }
    }

    DragHandler {
        id: drag
        target: null
        yAxis.enabled: true
        xAxis.enabled: false
        property real startShare: 0
        onActiveChanged: active ? startShare = sheet.share : sheet.settle()
        onTranslationChanged: sheet.share = Math.max(0.11, Math.min(0.85, startShare - translation.y / sheet.areaHeight))
    }

    // Collapsed: one bar.
    RowLayout {
        visible: !sheet.expanded
        anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
        height: 72
        anchors.leftMargin: 16; anchors.rightMargin: 12
        Image { source: "qrc:/assets/icons/drag.svg"; width: 20; height: 20; sourceSize.width: 40 }
        Text { objectName: "sheetSummary"; Layout.fillWidth: true; text: sheet.model.cartSummary; elide: Text.ElideRight; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
        RaisedButton { text: "PAY"; highlighted: true; onClicked: sheet.model.checkout() }
    }
    MouseArea {
        visible: !sheet.expanded
        anchors.fill: parent
        anchors.rightMargin: 90
        onClicked: sheet.share = 0.85
    }

    // Expanded: customer bar, lines, totals.
    ColumnLayout {
        visible: sheet.expanded
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            Layout.leftMargin: 16; Layout.rightMargin: 8
            Image { source: "qrc:/assets/icons/person.svg"; width: 22; height: 22; sourceSize.width: 44 }
            Text {
                Layout.fillWidth: true
                text: sheet.cart.hasCustomer ? sheet.cart.customerName : "Walk-in"
                font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain
                elide: Text.ElideRight
                MouseArea { anchors.fill: parent; onClicked: sheet.model.chooseCustomer() }
            }
            ToolButton { icon.source: "qrc:/assets/icons/pause.svg"; onClicked: sheet.model.heldOrders() }
            ToolButton { icon.source: "qrc:/assets/icons/delete.svg"; icon.color: AppTheme.error; onClicked: sheet.cart.clearCart() }
            ToolButton { icon.source: "qrc:/assets/icons/expand_more.svg"; onClicked: sheet.share = 0.11 }
        }
        ListView {
            id: lines
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.model.cartLines
            footer: Item { height: 160 }
            delegate: PosCartLine { width: lines.width; till: sheet.model; compact: true }
            Column {
                anchors.centerIn: parent
                visible: lines.count === 0
                spacing: 8
                Image { anchors.horizontalCenter: parent.horizontalCenter; source: "qrc:/assets/icons/cart.svg"; width: 56; height: 56; sourceSize.width: 112; opacity: 0.25 }
                Text { text: "Cart is empty"; color: AppTheme.textSecondary; font: AppTheme.bodyLarge }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 120
            color: AppTheme.helpBoxBackground
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                PosActionBtn { icon: "qrc:/assets/icons/discount.svg"; label: "Disc"; onClicked: sheet.model.discount() }
                PosActionBtn { icon: "qrc:/assets/icons/pause.svg"; label: "Hold"; tint: "#FB8C00"; onClicked: sheet.model.hold() }
                Item { Layout.fillWidth: true }
                ColumnLayout {
                    spacing: 2
                    Text { text: "Sub: ₹" + sheet.model.amount(sheet.cart.subtotal, 0); font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                    Text { text: "Tax: ₹" + sheet.model.amount(sheet.cart.tax, 0); font.family: AppTheme.fontFamily; color: AppTheme.textSecondary }
                    Text { text: "Total"; font.pixelSize: 11; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                    Text { text: "₹" + sheet.model.amount(sheet.cart.total, 2); font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.primary }
                }
                RaisedButton { text: "PAY"; highlighted: true; Layout.preferredHeight: 52; onClicked: sheet.model.checkout() }
            }
        }
    }
}
