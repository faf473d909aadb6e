import QtQuick
import QtQuick.Controls.impl
import Quivo

// An icon of the set, drawn in one colour.
IconImage {
    property string glyph
    property real size: 24
    source: glyph.length > 0 ? "qrc:/assets/icons/" + glyph + ".svg" : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
}
