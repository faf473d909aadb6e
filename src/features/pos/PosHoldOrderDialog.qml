import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// Parks the cart on the server under an optional reference.
AppDialog {
    id: dialog
    objectName: "posHoldDialog"
    required property PosHoldModel model
    title: "Hold Order"
    width: Math.min(parent.width - 32, 460)
    closePolicy: dialog.model.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections { target: dialog.model; function onHeld() { dialog.answer("held") } }
    onOpened: reference.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 10
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Park this order to serve another customer. Retrieve it later from the \"Hold Orders\" list."
            color: AppTheme.textMain
            font.family: AppTheme.fontFamily
        }
        Text { text: "Reference Name (Optional)"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
        TextField {
            id: reference
            objectName: "holdReferenceField"
            Layout.fillWidth: true
            placeholderText: "e.g. Table 5 or John Doe"
            text: dialog.model.reference
            enabled: !dialog.model.saving
            onTextEdited: dialog.model.reference = text
            onAccepted: dialog.model.hold()
        }
        ProgressBar { Layout.fillWidth: true; indeterminate: true; visible: dialog.model.saving }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; enabled: !dialog.model.saving; onClicked: dialog.answer(null) }
        Button {
            objectName: "holdOrderButton"
            text: "Hold Order"
            icon.source: "qrc:/assets/icons/pause.svg"
            Material.accent: "#FB8C00"
            highlighted: true
            enabled: !dialog.model.saving
            onClicked: dialog.model.hold()
        }
    }
}
