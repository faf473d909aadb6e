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
    background: Item {}
}
