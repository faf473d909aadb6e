import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One supplier: round avatar, company, contact person and phone, and a menu.
Rectangle {
    id: card
    property string title
    property string avatarLetter
    property string contactName
    property string phone
    property bool current: false
    signal editRequested()
    signal deleteRequested()

    implicitHeight: 84
    radius: 12
    color: AppTheme.surface
    border.color: current ? AppTheme.primary : AppTheme.divider
    border.width: current ? 2 : 1

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 4
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 46; Layout.preferredHeight: 46; radius: 23
            color: AppTheme.helpBoxBackground
            Text { anchors.centerIn: parent; text: card.avatarLetter; color: AppTheme.primary; font.bold: true; font.pixelSize: 18; font.family: AppTheme.fontFamily }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text { Layout.fillWidth: true; text: card.title; color: AppTheme.textMain; font.pixelSize: 16; font.bold: true; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Image { source: "qrc:/assets/icons/person.svg"; Layout.preferredWidth: 15; Layout.preferredHeight: 15; sourceSize: Qt.size(30, 30); opacity: 0.6 }
                Text { Layout.fillWidth: true; Layout.maximumWidth: implicitWidth; text: card.contactName; color: AppTheme.textSecondary; font.pixelSize: 13; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
                Item { Layout.preferredWidth: 10 }
                Image { source: "qrc:/assets/icons/phone.svg"; Layout.preferredWidth: 15; Layout.preferredHeight: 15; sourceSize: Qt.size(30, 30); opacity: 0.6 }
                Text { Layout.fillWidth: true; text: card.phone; color: AppTheme.textSecondary; font.pixelSize: 13; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
            }
        }
        ToolButton {
            objectName: "supplierMenuButton"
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
