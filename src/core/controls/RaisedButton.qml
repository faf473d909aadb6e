import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl

// Material's raised button with its shadow drawn straight under the background. The style draws
// the shadow through two offscreen layers instead: a texture of about a megabyte and a render
// pass of its own for each button on screen, which a screen kept open all day pays for nothing.
// For filled buttons: one made transparent through Material.background still shows the shadow.
Button {
    id: control

    background.layer.enabled: false

    component Shadow: MaterialImpl.BoxShadow {
        property int figure
        offsetY: shadow.figures[figure][0]
        blurRadius: shadow.figures[figure][1]
        spreadRadius: shadow.figures[figure][2]
        color: Qt.rgba(0, 0, 0, shadow.figures[figure][3])
        source: control.background
    }

    Item {
        id: shadow
        // Material's elevation figures: 2 at rest, 8 pressed; three shadows each.
        readonly property var figures: control.down
            ? [[5, 5, -3, 0.2], [8, 10, 1, 0.14], [3, 14, 2, 0.12]]
            : [[1, 5, 0, 0.2], [2, 2, 0, 0.14], [3, 1, -2, 0.12]]
        x: control.background ? control.background.x : 0
        y: control.background ? control.background.y : 0
        width: control.background ? control.background.width : 0
        height: control.background ? control.background.height : 0
        z: -2 // under the background, which controls place at -1
        visible: control.enabled && !control.flat

        Shadow { figure: 0 }
        Shadow { figure: 1 }
        Shadow { figure: 2 }
    }
}
