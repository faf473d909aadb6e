import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One quick action: a round icon badge above its label. Enter or a click opens it.
AbstractButton {
    id: tile
    required property string key
    required property string title
    required property string glyph
    required property string tone
    required property string entryName
    property real tileWidth: 160
    property real tileHeight: 160
    objectName: entryName
    width: tileWidth
    height: tileHeight
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.name: title
    ToolTip.visible: hovered && tileWidth < 120
    ToolTip.text: title

    readonly property color accent: AppTheme.tone(tone)

    background: Rectangle {
        radius: 18
        color: tile.hovered || tile.activeFocus ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.08) : AppTheme.surface
        border.width: tile.activeFocus ? 2 : 1
        border.color: tile.activeFocus ? tile.accent : AppTheme.divider
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    contentItem: ColumnLayout {
        spacing: tile.tileWidth > 120 ? 14 : 8
        Item { Layout.fillHeight: true }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            readonly property real size: tile.tileWidth > 120 ? 64 : 44
            implicitWidth: size
            implicitHeight: size
            radius: size / 2
            color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, AppTheme.dark ? 0.22 : 0.12)
            Glyph { anchors.centerIn: parent; glyph: tile.glyph; size: parent.size / 2; color: tile.accent }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: tile.width - 12
            text: tile.title
            font.family: AppTheme.fontFamily
            font.pixelSize: tile.tileWidth > 120 ? 15 : 13
            font.weight: Font.DemiBold
            color: AppTheme.textMain
            elide: Text.ElideRight
        }
        Item { Layout.fillHeight: true }
    }
}
