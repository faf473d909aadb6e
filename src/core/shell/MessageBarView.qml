import QtQuick
import QtQuick.Controls
import Quivo

// The transient message at the bottom of the window.
Rectangle {
    id: bar
    readonly property MessageBar messages: App.messages
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: messages.visible ? 16 : -height - 16
    width: Math.min(parent.width - 32, 640)
    height: label.implicitHeight + 28
    radius: 8
    color: messages.type === MessageBar.Error ? AppTheme.error
         : messages.type === MessageBar.Success ? AppTheme.success
         : (AppTheme.dark ? "#E6EAF0" : "#1F2A37")
    opacity: messages.visible ? 1 : 0
    Behavior on anchors.bottomMargin { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    Behavior on opacity { NumberAnimation { duration: 180 } }

    Text {
        id: label
        objectName: "messageBarText"
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: parent.width - 32
        text: bar.messages.text
        wrapMode: Text.WordWrap
        color: bar.messages.type === MessageBar.Info && AppTheme.dark ? "#0F1720" : "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
    }
    MouseArea {
        anchors.fill: parent
        enabled: bar.messages.visible
        onClicked: bar.messages.dismiss()
    }
}
