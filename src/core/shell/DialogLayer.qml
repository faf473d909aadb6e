import QtQuick
import QtQuick.Controls
import Quivo

// Loads the dialog a C++ flow is waiting for; its arguments become the dialog's properties.
Item {
    id: layer
    anchors.fill: parent
    readonly property DialogHost host: App.dialogs

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        onLoaded: item.open() // every dialog file is a Popup
    }

    Binding { target: App.input; property: "dialog"; value: loader.item }

    Connections {
        target: layer.host
        function onChanged() { layer.reload() }
    }

    // The item focused when the first of a run of dialogs opened over the page: it gets the
    // keys back when the last one goes, even if a dialog was replaced before it could close.
    property Item focusBefore: null

    function reload() {
        if (host.active && !loader.active)
            focusBefore = layer.Window.activeFocusItem
        loader.active = false
        if (!host.active) {
            if (focusBefore)
                focusBefore.forceActiveFocus()
            focusBefore = null
            return
        }
        const properties = Object.assign({ host: host }, host.arguments)
        loader.setSource(host.source, properties)
        loader.active = true
    }
}
