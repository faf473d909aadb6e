import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// A page's title bar: optional back arrow, title, and trailing actions.
ToolBar {
    id: header
    property string title: ""
    property bool showBack: false
    property bool transparent: false
    default property alias actions: trailing.data
    signal backClicked()

    Material.elevation: 0
    background: Rectangle { color: header.transparent ? "transparent" : AppTheme.surface
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider; visible: !header.transparent } }
    implicitHeight: 60

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 8
        ToolButton {
            objectName: "backButton"
            visible: header.showBack
            icon.source: "qrc:/assets/icons/arrow_back.svg"
            icon.color: AppTheme.textMain
            onClicked: header.backClicked()
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: header.showBack ? 0 : 12
            text: header.title
            font: AppTheme.titleLarge
            color: AppTheme.textMain
            elide: Text.ElideRight
        }
        RowLayout { id: trailing; spacing: 4 }
    }
}
