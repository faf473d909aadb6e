import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One order of the customer; expands to its items (Space), "Details" opens the breakdown.
Rectangle {
    id: card
    required property int index
    required property string title
    required property string statusColor
    required property string lineText
    required property string totalText
    required property string statusLine
    required property string paymentColor
    required property var items
    property bool current: false
    property bool expanded: false
    signal detailsRequested()
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: AppTheme.surface
    border.color: current ? AppTheme.primary : AppTheme.divider
    border.width: current ? 2 : 1

    ColumnLayout {
        id: column
        anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
        anchors.margins: 12
        spacing: 8
        RowLayout {
            spacing: 12
            TapHandler { onTapped: card.expanded = !card.expanded }
            Rectangle { Layout.preferredWidth: 10; Layout.preferredHeight: 10; radius: 5; color: AppTheme.tone(card.statusColor) }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { text: card.title; color: AppTheme.textMain; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
                Text { text: card.lineText; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
            }
            ColumnLayout {
                spacing: 2
                Text { Layout.alignment: Qt.AlignRight; text: card.totalText; color: AppTheme.textMain; font.bold: true; font.family: AppTheme.fontFamily }
                Text { Layout.alignment: Qt.AlignRight; text: card.statusLine; color: AppTheme.tone(card.paymentColor); font.pixelSize: 11; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
            }
            Image { source: "qrc:/assets/icons/expand_more.svg"; width: 20; height: 20; sourceSize: Qt.size(40, 40); rotation: card.expanded ? 180 : 0; opacity: 0.6 }
        }
        ColumnLayout {
            visible: card.expanded
            Layout.fillWidth: true
            spacing: 4
            Button { text: "Details"; icon.source: "qrc:/assets/icons/receipt.svg"; flat: true; onClicked: card.detailsRequested() }
            Repeater {
                model: card.items
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Text { Layout.fillWidth: true; text: modelData.text; color: AppTheme.textMain; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
                    Text { text: modelData.amountText; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                }
            }
        }
    }
}
