import QtQuick
import Quivo

// A round icon over its label (Hold, Disc).
Item {
    id: action
    property string icon
    property string label
    property color tint: AppTheme.secondary
    signal clicked()
    width: 56; height: 58
    Rectangle {
        id: disc
        anchors.horizontalCenter: parent.horizontalCenter
        width: 40; height: 40; radius: 20
        color: Qt.rgba(action.tint.r, action.tint.g, action.tint.b, 0.12)
        Image { anchors.centerIn: parent; width: 20; height: 20; source: action.icon; sourceSize.width: 40 }
    }
    Text { anchors.top: disc.bottom; anchors.topMargin: 2; anchors.horizontalCenter: parent.horizontalCenter; text: action.label; font.pixelSize: 11; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: action.clicked() }
}
