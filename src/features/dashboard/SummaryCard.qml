import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A titled card of the sales summary.
Rectangle {
    id: card
    property string title
    property string glyph
    default property alias content: body.data
    implicitHeight: column.implicitHeight + 40
    radius: 18
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
        spacing: 12
        RowLayout {
            visible: card.title.length > 0
            spacing: 10
            Glyph { glyph: card.glyph; size: 20; color: AppTheme.primary; visible: card.glyph.length > 0 }
            Label {
                text: card.title
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: AppTheme.textMain
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 8
        }
    }
}
