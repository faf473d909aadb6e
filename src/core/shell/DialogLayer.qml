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

    Connections {
        target: layer.host
        function onChanged() { layer.reload() }
    }

    function reload() {
        loader.active = false
        if (!host.active)
            return
        const properties = Object.assign({ host: host }, host.arguments)
        loader.setSource(host.source, properties)
        loader.active = true
    }
}
