import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One purchase order: supplier badge and name with the status, number and date, items and total.
Rectangle {
    id: card
    property string supplierName
    property string badgeLetter
    property string statusText
    property string statusTone
    property string orderNo
    property string dateText
    property string itemsText
    property string totalText
    property bool current: false
    signal tapped()

    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: AppTheme.surface
    border.color: current ? AppTheme.primary : AppTheme.divider
    border.width: current ? 2 : 1

    TapHandler { onTapped: card.tapped() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 48; Layout.preferredHeight: 48; radius: 10
                color: AppTheme.helpBoxBackground
                Text { anchors.centerIn: parent; text: card.badgeLetter; color: AppTheme.primary; font.bold: true; font.pixelSize: 20; font.family: AppTheme.fontFamily }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text { Layout.fillWidth: true; text: card.supplierName; color: AppTheme.textMain; font.pixelSize: 16; font.weight: Font.DemiBold; elide: Text.ElideRight; maximumLineCount: 1; font.family: AppTheme.fontFamily }
                    StatusPill { text: card.statusText; tone: card.statusTone }
                }
                Text { Layout.fillWidth: true; text: card.orderNo + " • " + card.dateText; color: AppTheme.textSecondary; font.pixelSize: 13; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
        RowLayout {
            Layout.fillWidth: true
            Text { Layout.fillWidth: true; text: card.itemsText; color: AppTheme.textSecondary; font.pixelSize: 14; font.family: AppTheme.fontFamily }
            Text { text: card.totalText; color: AppTheme.textMain; font.pixelSize: 16; font.bold: true; font.family: AppTheme.fontFamily }
        }
    }
}
