import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One platform figure: title, the value large, a caption, and its icon in a tinted square.
Rectangle {
    id: card
    property string title
    property string value
    property string caption
    property string glyph
    property color accent: AppTheme.primary
    implicitHeight: 140
    radius: 18
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider

    RowLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                text: card.title
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: AppTheme.textSecondary
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Label {
                text: card.value
                font.family: AppTheme.fontFamily
                font.pixelSize: 34
                font.weight: Font.ExtraBold
                color: AppTheme.textMain
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Label {
                text: card.caption
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textSecondary
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 48
            implicitHeight: 48
            radius: 12
            color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, AppTheme.dark ? 0.22 : 0.12)
            Glyph { anchors.centerIn: parent; glyph: card.glyph; size: 24; color: card.accent }
        }
    }
}
