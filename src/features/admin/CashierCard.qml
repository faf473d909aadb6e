import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One cashier: avatar, name and e-mail, status pill, phone, the sign-in switch and two actions.
Rectangle {
    id: card
    property string name
    property string email
    property string phone
    property string initial
    property bool active
    property string statusText
    property string statusTone
    property string switchSubtitle
    property bool switching
    property bool current: false
    signal toggleRequested()
    signal editRequested()
    signal passwordRequested()

    readonly property color tone: AppTheme.tone(statusTone)
    implicitHeight: column.implicitHeight + 36
    radius: 16
    color: AppTheme.surface
    border.width: current ? 2 : 1
    border.color: current ? AppTheme.primary : AppTheme.divider

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
        spacing: 10
        RowLayout {
            spacing: 14
            Rectangle {
                implicitWidth: 48
                implicitHeight: 48
                radius: 24
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.25 : 0.12)
                Label {
                    anchors.centerIn: parent
                    text: card.initial
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: AppTheme.primary
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: card.name
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: AppTheme.textMain
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    text: card.email
                    visible: text.length > 0
                    font: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            Rectangle {
                implicitWidth: pill.implicitWidth + 20
                implicitHeight: 26
                radius: 13
                color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, AppTheme.dark ? 0.22 : 0.12)
                Label {
                    id: pill
                    anchors.centerIn: parent
                    text: card.statusText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: card.tone
                }
            }
        }
        RowLayout {
            visible: card.phone.length > 0
            spacing: 8
            Glyph { glyph: "phone"; size: 16; color: AppTheme.textSecondary }
            Label { text: card.phone; font: AppTheme.bodyMedium; color: AppTheme.textMain }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
        RowLayout {
            spacing: 12
            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true
                Label { text: "Status"; font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold; color: AppTheme.textMain }
                Label { text: card.switchSubtitle; font.family: AppTheme.fontFamily; font.pixelSize: 13; color: AppTheme.textSecondary }
            }
            // Shows the listed value; a press asks the server, the list then follows.
            Switch {
                objectName: "cashierStatusSwitch"
                checkable: false
                checked: card.active
                enabled: !card.switching
                focusPolicy: Qt.NoFocus
                onClicked: card.toggleRequested()
            }
        }
        RowLayout {
            spacing: 10
            Button {
                objectName: "editCashierButton"
                text: "Edit"
                flat: true
                icon.source: "qrc:/assets/icons/person.svg"
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: "Edit (Enter)"
                onClicked: card.editRequested()
                background: Rectangle { radius: 10; color: "transparent"; border.width: 1; border.color: AppTheme.divider }
            }
            Button {
                objectName: "passwordCashierButton"
                text: "Change Password"
                flat: true
                icon.source: "qrc:/assets/icons/lock.svg"
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: "Change password (P)"
                onClicked: card.passwordRequested()
                background: Rectangle { radius: 10; color: "transparent"; border.width: 1; border.color: AppTheme.divider }
            }
            Item { Layout.fillWidth: true }
        }
    }
}
