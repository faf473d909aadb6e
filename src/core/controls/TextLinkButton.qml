import QtQuick
import QtQuick.Controls
import Quivo

// A text button in sentence case (labels are shown as written, "&" included).
Button {
    id: control
    property color textColor: AppTheme.primary
    property int textSize: 14
    property int textWeight: Font.Medium
    flat: true
    hoverEnabled: true
    padding: 6
    // Keyboard users see where they are; Enter presses like Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        color: control.textColor
        opacity: control.hovered ? 0.8 : 1
        font.family: AppTheme.fontFamily
        font.pixelSize: control.textSize
        font.weight: control.textWeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        color: "transparent"
        radius: 6
        border.width: control.visualFocus ? 2 : 0
        border.color: AppTheme.primary
    }
}
