import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One settings row: icon, title, optional second line, and a forward arrow or a trailing control.
ItemDelegate {
    id: row
    property url iconSource
    property string title
    property string subtitle
    property color tint: AppTheme.primary
    property bool danger: false
    property bool showArrow: true
    default property alias trailing: trailingSlot.data

    Layout.fillWidth: true
    implicitHeight: subtitle.length > 0 ? 72 : 60
    leftPadding: 16
    rightPadding: 12
    activeFocusOnTab: true
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    background: Rectangle {
        color: row.down ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10)
             : row.hovered || row.visualFocus ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.05)
             : "transparent"
        border.width: row.visualFocus ? 2 : 0
        border.color: AppTheme.secondary
        radius: 12
    }
    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 40; Layout.preferredHeight: 40
            radius: 12
            color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, AppTheme.dark ? 0.22 : 0.12)
            Glyph {
                anchors.centerIn: parent
                source: row.iconSource
                size: 22
                color: row.danger ? AppTheme.error : row.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.title
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: row.danger ? Font.DemiBold : Font.Medium
                color: row.danger ? AppTheme.error : AppTheme.textMain
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
                wrapMode: Text.WordWrap
            }
        }
        Item {
            id: trailingSlot
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            Layout.alignment: Qt.AlignVCenter
        }
        // Drawn in the theme's colour: the icon file's own black vanished on the dark theme.
        Glyph {
            visible: row.showArrow
            glyph: "arrow_back"
            rotation: 180
            size: 18
            color: AppTheme.textSecondary
        }
    }
}
