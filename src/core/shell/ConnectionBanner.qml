import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A slim strip at the top of every screen while the backend cannot be reached.
Rectangle {
    id: banner
    objectName: "connectionBanner"
    readonly property ConnectionStatus status: App.connection
    readonly property bool shown: status.visible
    // One line where it fits; on a narrow window the message wraps rather than losing its end.
    height: shown ? Math.max(32, row.implicitHeight + 12) : 0
    clip: true
    color: status.mild ? (AppTheme.dark ? "#3A3118" : "#FFF4D6")
                                                      : (AppTheme.dark ? "#3A1C22" : "#FDECEE")
    Behavior on height { NumberAnimation { duration: 160 } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: label.text

    RowLayout {
        id: row
        anchors.centerIn: parent
        width: Math.min(parent.width - 24, implicitWidth)
        spacing: 8
        Rectangle {
            width: 8; height: 8; radius: 4
            color: banner.status.mild ? "#C98A00" : AppTheme.error
        }
        Label {
            id: label
            objectName: "connectionBannerText"
            Layout.fillWidth: true
            text: banner.status.text
            wrapMode: Text.WordWrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            color: AppTheme.dark ? "#F3E9EA" : (banner.status.mild ? "#6B4E00" : "#8A1020")
        }
    }
}
