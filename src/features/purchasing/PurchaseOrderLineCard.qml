import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One line of a new purchase order, price and quantity editable in place. The fields take their
// text once; what is typed flows to the screen model, which works out the totals.
Rectangle {
    id: card
    required property int index
    required property string name
    required property string sku
    required property string priceText
    required property string qtyText
    required property string totalText
    required property bool valid
    property bool wide: true
    signal priceEdited(string text)
    signal quantityEdited(string text)
    signal removeRequested()

    implicitHeight: layout.implicitHeight + 24
    radius: 12
    color: AppTheme.surface
    border.color: valid ? AppTheme.divider : AppTheme.error
    border.width: 1

    Component {
        id: priceField
        TextField {
            objectName: "linePriceField"
            placeholderText: "Price"
            leftPadding: 28
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Component.onCompleted: text = card.priceText
            onTextEdited: card.priceEdited(text)
            Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "₹"; color: AppTheme.textSecondary; font: AppTheme.bodyMedium }
        }
    }
    Component {
        id: qtyField
        TextField {
            objectName: "lineQtyField"
            placeholderText: "Qty"
            inputMethodHints: Qt.ImhDigitsOnly
            Component.onCompleted: text = card.qtyText
            onTextEdited: card.quantityEdited(text)
        }
    }

    GridLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 12
        columns: card.wide ? 6 : 3
        columnSpacing: 10
        rowSpacing: 6
        ColumnLayout {
            Layout.fillWidth: true
            Layout.columnSpan: card.wide ? 1 : 2
            spacing: 2
            Text { Layout.fillWidth: true; text: card.name; color: AppTheme.textMain; font.pixelSize: 15; font.weight: Font.DemiBold; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
            Text { Layout.fillWidth: true; visible: card.sku !== ""; text: card.sku; color: AppTheme.textSecondary; font.pixelSize: 12; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
        }
        ToolButton {
            visible: !card.wide
            Layout.alignment: Qt.AlignRight | Qt.AlignTop
            objectName: "removeLineButton"
            icon.source: "qrc:/assets/icons/close.svg"
            icon.color: AppTheme.tone("red")
            onClicked: card.removeRequested()
        }
        Loader {
            sourceComponent: priceField
            Layout.preferredWidth: card.wide ? 120 : -1
            Layout.fillWidth: !card.wide
        }
        Text { text: "x"; color: AppTheme.textSecondary; font: AppTheme.bodyMedium }
        Loader {
            sourceComponent: qtyField
            Layout.preferredWidth: card.wide ? 80 : -1
            Layout.fillWidth: !card.wide
        }
        Text {
            Layout.columnSpan: card.wide ? 1 : 3
            Layout.preferredWidth: card.wide ? 110 : -1
            horizontalAlignment: card.wide ? Text.AlignRight : Text.AlignLeft
            text: card.wide ? card.totalText : "Total: " + card.totalText
            color: AppTheme.textMain
            font.pixelSize: 15
            font.bold: true
            font.family: AppTheme.fontFamily
        }
        ToolButton {
            visible: card.wide
            objectName: "removeLineButtonWide"
            icon.source: "qrc:/assets/icons/close.svg"
            icon.color: AppTheme.textSecondary
            onClicked: card.removeRequested()
        }
    }
}
