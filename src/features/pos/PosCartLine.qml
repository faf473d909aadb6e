import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One line of the cart: picture, name and unit price, quantity controls, amount, remove.
Rectangle {
    id: line
    required property int index
    required property string name
    required property int quantity
    required property string unitPriceText
    required property string lineTotalText
    required property string imageUrl
    required property PosScreenModel till
    property bool compact: false
    height: 64
    color: till.selectedLine === index ? AppTheme.helpBoxBackground : "transparent"
    MouseArea { anchors.fill: parent; onClicked: line.till.selectedLine = line.index }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8
        Rectangle {
            visible: !line.compact
            width: 44; height: 44; radius: 8
            color: AppTheme.divider
            clip: true
            Image { id: thumb; anchors.fill: parent; source: line.imageUrl; fillMode: Image.PreserveAspectCrop; asynchronous: true; sourceSize.width: 88 }
            Image { anchors.centerIn: parent; width: 20; height: 20; source: "qrc:/assets/icons/image.svg"; visible: line.imageUrl.length === 0; opacity: 0.5 }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { Layout.fillWidth: true; text: line.name; elide: Text.ElideRight; font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold; color: AppTheme.textMain }
            Text { text: line.unitPriceText; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.textSecondary }
        }
        PosQtyBtn { icon: "qrc:/assets/icons/remove.svg"; onClicked: line.till.cart.updateQty(line.index, -1) }
        Text { Layout.preferredWidth: 30; horizontalAlignment: Text.AlignHCenter; text: line.quantity; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
        PosQtyBtn { icon: "qrc:/assets/icons/add.svg"; onClicked: line.till.cart.updateQty(line.index, 1) }
        Text { Layout.preferredWidth: 64; horizontalAlignment: Text.AlignRight; text: line.lineTotalText; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
        ToolButton {
            icon.source: "qrc:/assets/icons/close.svg"
            icon.color: AppTheme.error
            icon.width: 18; icon.height: 18
            focusPolicy: Qt.NoFocus
            ToolTip.visible: hovered
            ToolTip.text: "Remove Item\nDelete"
            onClicked: line.till.cart.removeItem(line.index)
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
}
