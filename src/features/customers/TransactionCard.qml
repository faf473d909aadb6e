import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One wallet or debt movement; the colour tells its kind, the amount carries no sign.
Rectangle {
    id: card
    required property int index
    required property string label
    required property string colorName
    required property string icon
    required property string dateText
    required property string orderText
    required property string amountText
    property bool current: false
    signal detailsRequested()
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: AppTheme.surface
    border.color: current ? AppTheme.primary : AppTheme.divider
    border.width: current ? 2 : 1

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40; Layout.preferredHeight: 40; radius: 20
            color: Qt.alpha(AppTheme.tone(card.colorName), 0.15)
            Image { anchors.centerIn: parent; width: 20; height: 20; sourceSize: Qt.size(40, 40); source: "qrc:/assets/icons/" + card.icon + ".svg" }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { text: card.label; color: AppTheme.textMain; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
            Text { text: card.dateText; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
            Text { visible: card.orderText !== ""; text: card.orderText; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
        }
        ColumnLayout {
            spacing: 2
            Text { Layout.alignment: Qt.AlignRight; text: card.amountText; color: AppTheme.tone(card.colorName); font.bold: true; font.pixelSize: 16; font.family: AppTheme.fontFamily }
            Button { Layout.alignment: Qt.AlignRight; text: "DETAILS"; flat: true; font.pixelSize: 11; onClicked: card.detailsRequested() }
        }
    }
}
