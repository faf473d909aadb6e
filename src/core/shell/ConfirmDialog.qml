import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quivo

// A yes/no question; Enter presses the focused button (confirm first), Escape cancels.
AppDialog {
    id: dialog
    objectName: "confirmDialog"
    required property string message
    property string confirmLabel: "OK"
    property string cancelLabel: "Cancel"
    // The confirming button in red: the action cannot be undone.
    property bool destructive: false

    width: Math.min(parent.width - 48, 420)
    closePolicy: Popup.CloseOnEscape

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
            Material.accent: dialog.destructive ? AppTheme.tone("red") : AppTheme.primary
            onClicked: dialog.answer(true)
            Keys.onReturnPressed: dialog.answer(true)
            Keys.onEnterPressed: dialog.answer(true)
        }
    }
    onOpened: confirmButton.forceActiveFocus()
}
