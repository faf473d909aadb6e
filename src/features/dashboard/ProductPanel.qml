import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// An expandable list of products with one figure each; open at first.
Rectangle {
    id: panel
    property string title
    property string icon
    property color accent: AppTheme.primary
    property color figureColor: AppTheme.textSecondary
    property string emptyText
    property var rows
    property bool expanded: true
    implicitHeight: column.implicitHeight + 8
    radius: 18
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 4 }
        spacing: 0
        ItemDelegate {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            focusPolicy: Qt.StrongFocus
            onClicked: panel.expanded = !panel.expanded
            Keys.onReturnPressed: clicked()
            Accessible.name: panel.title
            background: Rectangle { radius: 14; color: parent.hovered || parent.activeFocus ? AppTheme.helpBoxBackground : "transparent" }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: 17
                    color: Qt.rgba(panel.accent.r, panel.accent.g, panel.accent.b, AppTheme.dark ? 0.22 : 0.12)
                    Glyph { anchors.centerIn: parent; glyph: panel.icon; size: 18; color: panel.accent }
                }
                Label {
                    text: panel.title
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: AppTheme.textMain
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                Glyph {
                    glyph: "expand_more"
                    size: 20
                    color: AppTheme.textSecondary
                    rotation: panel.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 150 } }
                }
            }
        }
        ColumnLayout {
            visible: panel.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            spacing: 0
            Label {
                visible: repeater.count === 0
                text: panel.emptyText
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
                Layout.topMargin: 4
                Layout.bottomMargin: 8
            }
            Repeater {
                id: repeater
                model: panel.rows
                delegate: ColumnLayout {
                    id: row
                    required property int index
                    required property string name
                    required property string figure
                    Layout.fillWidth: true
                    spacing: 0
                    Rectangle { visible: row.index > 0; Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 44
                        spacing: 12
                        Label {
                            text: row.name
                            font: AppTheme.bodyMedium
                            color: AppTheme.textMain
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                        }
                        Label {
                            text: row.figure
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: panel.figureColor
                        }
                    }
                }
            }
        }
    }
}
