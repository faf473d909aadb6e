import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One customer: badge, name and mobile, wallet (green) or debt (red), and a menu.
Rectangle {
    id: card
    property string name
    property string badgeLetter
    property string mobile
    property bool hasDebt
    property string balanceLabel
    property string balanceText
    property bool current: false
    signal opened()
    signal editRequested()
    signal deleteRequested()

    radius: 12
    color: AppTheme.surface
    border.color: current ? AppTheme.primary : AppTheme.divider
    border.width: current ? 2 : 1

    TapHandler { onTapped: card.opened() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 4
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 44; Layout.preferredHeight: 44; radius: 22
            color: AppTheme.helpBoxBackground
            Text { anchors.centerIn: parent; text: card.badgeLetter; color: AppTheme.primary; font.bold: true; font.pixelSize: 18; font.family: AppTheme.fontFamily }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { Layout.fillWidth: true; text: card.name; color: AppTheme.textMain; font.pixelSize: 16; font.weight: Font.DemiBold; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
            Text { Layout.fillWidth: true; text: card.mobile; color: AppTheme.textSecondary; font.pixelSize: 13; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
        }
        ColumnLayout {
            spacing: 0
            Text { Layout.alignment: Qt.AlignRight; text: card.balanceLabel; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
            Text { Layout.alignment: Qt.AlignRight; text: card.balanceText; color: AppTheme.tone(card.hasDebt ? "red" : "green"); font.pixelSize: 16; font.bold: true; font.family: AppTheme.fontFamily }
        }
        ToolButton {
            objectName: "customerMenuButton"
            icon.source: "qrc:/assets/icons/expand_more.svg"
            icon.color: AppTheme.textSecondary
            onClicked: menu.open()
            Menu {
                id: menu
                y: parent.height
                MenuItem { text: "Edit"; onTriggered: card.editRequested() }
                MenuItem {
                    text: "Delete"
                    onTriggered: card.deleteRequested()
                    contentItem: Text { text: "Delete"; color: AppTheme.tone("red"); font.family: AppTheme.fontFamily; leftPadding: 12; verticalAlignment: Text.AlignVCenter }
                }
            }
        }
    }
}
