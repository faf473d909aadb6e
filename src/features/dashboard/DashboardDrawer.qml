import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The side menu: who is signed in, the screens this role may open, the legal pages, sign-out.
Drawer {
    id: drawer
    readonly property DashboardDrawerModel model: DashboardDrawerModel { }
    edge: Qt.LeftEdge
    background: Rectangle { color: AppTheme.surface }

    function run(key) {
        drawer.close()
        drawer.model.activate(key)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 48
            color: AppTheme.primary
            ColumnLayout {
                id: header
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
                spacing: 4
                Rectangle {
                    implicitWidth: 56
                    implicitHeight: 56
                    radius: 28
                    color: "white"
                    Layout.bottomMargin: 10
                    Label {
                        anchors.centerIn: parent
                        text: drawer.model.initial
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 24
                        font.weight: Font.Bold
                        color: AppTheme.dark ? AppTheme.secondary : AppTheme.primary
                    }
                }
                Label {
                    objectName: "drawerName"
                    text: drawer.model.name
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    color: AppTheme.textOnPrimary
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                Label {
                    text: drawer.model.email
                    font: AppTheme.bodyMedium
                    color: AppTheme.textOnPrimary
                    opacity: 0.85
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
            }
        }

        ListView {
            id: entries
            objectName: "drawerEntries"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            clip: true
            model: drawer.model.entries
            keyNavigationEnabled: true
            focus: true
            delegate: ItemDelegate {
                id: entry
                required property string key
                required property string title
                required property string glyph
                required property bool divider
                objectName: "drawer_" + key
                width: ListView.view.width
                height: divider ? 17 : 48
                enabled: !divider
                focusPolicy: divider ? Qt.NoFocus : Qt.StrongFocus
                onClicked: drawer.run(key)
                Keys.onReturnPressed: clicked()
                background: Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    radius: 12
                    color: !entry.divider && (entry.hovered || entry.activeFocus) ? AppTheme.helpBoxBackground : "transparent"
                    Rectangle {
                        visible: entry.divider
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: AppTheme.divider
                    }
                }
                contentItem: RowLayout {
                    visible: !entry.divider
                    spacing: 16
                    Glyph { Layout.leftMargin: 8; glyph: entry.glyph; size: 20; color: AppTheme.textSecondary }
                    Label {
                        text: entry.title
                        font: AppTheme.bodyMedium
                        color: AppTheme.textMain
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
        ItemDelegate {
            id: logout
            objectName: "drawerLogout"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            onClicked: {
                drawer.close()
                drawer.model.logout()
            }
            Keys.onReturnPressed: clicked()
            contentItem: RowLayout {
                spacing: 16
                Glyph { Layout.leftMargin: 8; glyph: "logout"; size: 20; color: AppTheme.tone("red") }
                Label {
                    text: "Logout"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: AppTheme.tone("red")
                    Layout.fillWidth: true
                }
            }
        }
    }
}
