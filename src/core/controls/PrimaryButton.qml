import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A full-width raised button; while busy it shows a progress circle and ignores presses.
Button {
    id: control
    property var handler: null
    property bool busy: false

    Layout.fillWidth: true
    implicitHeight: 56
    enabled: handler !== null && handler !== undefined
    hoverEnabled: true
    onClicked: if (!busy && handler) handler()

    // Keyboard users see where they are; Enter presses like Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        implicitHeight: 24
        Text {
            anchors.centerIn: parent
            visible: !control.busy
            text: control.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: control.enabled ? AppTheme.textOnPrimary : AppTheme.textSecondary
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: control.busy
            running: control.busy
            width: 20
            height: 20
            padding: 0
            contentItem: Item {
                RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: control.busy }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: "white"
                    opacity: 0.35
                }
                Rectangle { x: parent.width / 2 - 1; y: 0; width: 2; height: parent.height / 2; color: "white"; radius: 1 }
            }
        }
    }
    background: Rectangle {
        radius: 30
        color: control.enabled ? (control.down ? Qt.darker(AppTheme.primary, 1.15)
                                               : control.hovered ? Qt.lighter(AppTheme.primary, 1.08) : AppTheme.primary)
                               : AppTheme.divider
        border.width: control.visualFocus ? 3 : 0
        border.color: AppTheme.secondary
    }
}
