import QtQuick
import Quivo

// A small square button of the quantity controls.
Rectangle {
    id: button
    property string icon
    signal clicked()
    width: 28; height: 28; radius: 6
    color: AppTheme.helpBoxBackground
    Image { anchors.centerIn: parent; width: 16; height: 16; source: button.icon; sourceSize.width: 32 }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: button.clicked() }
}
