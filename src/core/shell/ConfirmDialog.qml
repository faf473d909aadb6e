import QtQuick
import QtQuick.Controls
import Quivo

// A yes/no question; Enter presses the focused button (confirm first), Escape cancels.
Dialog {
    id: dialog
    objectName: "confirmDialog"
    required property DialogHost host
    required property string message
    property string confirmLabel: "OK"
    property string cancelLabel: "Cancel"
    property bool answered: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent.width - 48, 420)
    closePolicy: Popup.CloseOnEscape
    focus: true

    function answer(yes: bool) {
        if (answered)
            return
        answered = true
        close()
        host.finish(yes)
    }

    contentItem: Text {
        text: dialog.message
        wrapMode: Text.WordWrap
        color: AppTheme.textMain
        font: AppTheme.bodyMedium
    }
    footer: DialogButtonBox {
        Button {
            objectName: "cancelButton"
            text: dialog.cancelLabel
            flat: true
            onClicked: dialog.answer(false)
            Keys.onReturnPressed: dialog.answer(false)
            Keys.onEnterPressed: dialog.answer(false)
        }
        Button {
            id: confirmButton
            objectName: "confirmButton"
            text: dialog.confirmLabel
            highlighted: true
            onClicked: dialog.answer(true)
            Keys.onReturnPressed: dialog.answer(true)
            Keys.onEnterPressed: dialog.answer(true)
        }
    }
    onOpened: confirmButton.forceActiveFocus()
    // Escape, or any other way of closing, is a no.
    onClosed: answer(false)
}
