import QtQuick
import Quivo

// A purchase order's status in upper case on a faint background of its colour (the tone comes
// from the screen model).
Rectangle {
    id: pill
    property string text
    property string tone: "grey"
    readonly property color toneColor: AppTheme.tone(tone)
    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(toneColor.r, toneColor.g, toneColor.b, AppTheme.dark ? 0.2 : 0.12)
    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        color: pill.toneColor
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: 0.6
    }
}
