import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo
import Quivo.Core

// Shows the dialog a C++ flow is waiting for and hands its result back.
Item {
    id: layer
    anchors.fill: parent
    readonly property var host: App.dialogs

    Dialog {
        id: confirm
        objectName: "confirmDialog"
        anchors.centerIn: parent
        modal: true
        width: Math.min(layer.width - 48, 420)
        visible: layer.host.active && layer.host.kind === "confirm"
        title: visible ? layer.host.arguments.title || "" : ""
        closePolicy: Popup.CloseOnEscape
        property bool answered: false
        onAboutToShow: answered = false
        contentItem: Text {
            text: confirm.visible ? layer.host.arguments.message || "" : ""
            wrapMode: Text.WordWrap
            color: AppTheme.textMain
            font: AppTheme.bodyMedium
        }
        footer: DialogButtonBox {
            Button {
                text: confirm.visible ? layer.host.arguments.cancelLabel || "Cancel" : ""
                flat: true
                onClicked: { confirm.answered = true; layer.host.finish(false) }
            }
            Button {
                text: confirm.visible ? layer.host.arguments.confirmLabel || "OK" : ""
                highlighted: true
                onClicked: { confirm.answered = true; layer.host.finish(true) }
            }
        }
        onRejected: if (!answered) layer.host.finish(false)
    }
}
