import QtQuick
import QtQuick.Layouts
import Quivo

// Nothing to show: an icon and a message in the disabled colour.
ColumnLayout {
    id: root
    property string message: ""
    property url icon: ""
    spacing: 12

    Image {
        Layout.alignment: Qt.AlignHCenter
        source: root.icon
        visible: root.icon != ""
        width: 64; height: 64
        sourceSize.width: 128; sourceSize.height: 128
        opacity: 0.45
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: root.message
        color: AppTheme.disabled
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
    }
}
