import QtQuick
import QtQuick.Controls
import Quivo

// A small coloured status badge.
Rectangle {
    id: badge
    property string text
    property string tone
    readonly property color colour: AppTheme.tone(tone)
    implicitWidth: label.implicitWidth + 14
    implicitHeight: 20
    radius: 6
    color: Qt.rgba(colour.r, colour.g, colour.b, AppTheme.dark ? 0.22 : 0.12)
    Label {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 10
        font.weight: Font.Bold
        color: badge.colour
    }
}
