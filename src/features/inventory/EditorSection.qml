import QtQuick
import QtQuick.Layouts
import Quivo

// A titled card of the product editor.
Rectangle {
    id: section
    property string title: ""
    property bool compact: false
    default property alias content: inner.data
    Layout.fillWidth: true
    implicitHeight: inner.implicitHeight + 2 * pad + heading.implicitHeight + 12
    readonly property int pad: compact ? 16 : 24
    radius: 16
    color: AppTheme.surface
    border.color: AppTheme.divider
    Text {
        id: heading
        x: section.pad; y: section.pad
        text: section.title
        font: AppTheme.titleLarge
        color: AppTheme.textMain
    }
    ColumnLayout {
        id: inner
        x: section.pad
        y: heading.y + heading.implicitHeight + 12
        width: section.width - 2 * section.pad
        spacing: 14
    }
}
