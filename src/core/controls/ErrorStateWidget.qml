import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A failure in place of content, with "Retry" only when a retry action is given.
ColumnLayout {
    id: root
    property string message: ""
    property var retry: null
    spacing: 16

    Text {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 480
        text: root.message
        color: AppTheme.error
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font: AppTheme.bodyLarge
    }
    Button {
        objectName: "retryButton"
        Layout.alignment: Qt.AlignHCenter
        visible: root.retry !== null && root.retry !== undefined
        text: "Retry"
        highlighted: true
        onClicked: root.retry()
    }
}
