import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One order of the register: number and status, customer and time, total, items and payment.
Rectangle {
    id: card
    required property int index
    required property string shortNumber
    required property string statusText
    required property string statusTone
    required property string paymentStatusText
    required property string paymentTone
    required property bool isCash
    required property string customerName
    required property string timeText
    required property string totalText
    required property string itemsText
    property bool current: false
    signal opened()
    implicitHeight: 92
    radius: 12
    color: AppTheme.surface
    border.color: current ? AppTheme.primary : AppTheme.divider
    border.width: current ? 2 : 1
    TapHandler { onTapped: card.opened() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    component Pill: Rectangle {
        property alias text: label.text
        property color tint
        implicitWidth: label.implicitWidth + 14
        implicitHeight: 20
        radius: 10
        color: Qt.alpha(tint, 0.15)
        Text { id: label; anchors.centerIn: parent; color: parent.tint; font.pixelSize: 11; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 12
        columns: 2
        rowSpacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text { text: card.shortNumber; color: AppTheme.textMain; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
            Pill { text: card.statusText; tint: AppTheme.tone(card.statusTone) }
        }
        Text { Layout.alignment: Qt.AlignRight; text: card.totalText; color: AppTheme.textMain; font.bold: true; font.pixelSize: 17; font.family: AppTheme.fontFamily }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { Layout.fillWidth: true; text: card.customerName; color: AppTheme.textMain; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
            Text { text: card.timeText; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 6
            Image { source: card.isCash ? "qrc:/assets/icons/cash.svg" : "qrc:/assets/icons/online.svg"; width: 16; height: 16; sourceSize: Qt.size(32, 32); opacity: 0.7 }
            Text { text: card.itemsText; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
            Pill { text: card.paymentStatusText; tint: AppTheme.tone(card.paymentTone) }
        }
    }
}
