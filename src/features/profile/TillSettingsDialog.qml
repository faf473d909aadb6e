import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// This counter's settings: its till code and the numbers its series go on with. The code
// field has the focus; Enter saves, Escape closes. A cashier sees the code without a field to
// change it.
AppDialog {
    id: dialog
    objectName: "tillSettingsDialog"
    required property TillSettingsModel model
    width: Math.min(parent.width - 32, 460)
    closePolicy: Popup.CloseOnEscape
    onOpened: codeField.forceActiveFocus()

    Connections {
        target: dialog.model
        function onSaved() { dialog.answer(true) }
    }

    contentItem: ColumnLayout {
        spacing: 10
        Label { text: "Till Settings"; font: AppTheme.titleLarge; color: AppTheme.textMain }
        Label {
            Layout.fillWidth: true
            text: dialog.model.note
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            visible: !dialog.model.numbered
            text: "Sales are numbered from this code once the shop's GSTIN is set (Edit Profile)."
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            wrapMode: Text.WordWrap
        }
        SpaciousTextField {
            id: codeField
            objectName: "tillCodeField"
            hint: "Till Code"
            icon: "qrc:/assets/icons/category.svg"
            text: dialog.model.tillCode
            readOnly: !dialog.model.editable
            errorText: dialog.model.error
            input.maximumLength: 2
            nextTab: saveButton.visible ? saveButton : closeButton
            onEdited: (t) => dialog.model.tillCode = t
            onAccepted: if (dialog.model.editable) dialog.model.save(); else dialog.answer(null)
        }
        GridLayout {
            Layout.fillWidth: true
            visible: dialog.model.numbered
            columns: 2
            columnSpacing: 12
            Label { text: "Next invoice"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
            Label { objectName: "nextInvoice"; text: dialog.model.nextInvoice || "—"; color: AppTheme.textMain; font.family: AppTheme.fontFamily; font.bold: true }
            Label { text: "Next credit note"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
            Label { objectName: "nextCreditNote"; text: dialog.model.nextCreditNote || "—"; color: AppTheme.textMain; font.family: AppTheme.fontFamily; font.bold: true }
        }
    }
    footer: DialogButtonBox {
        Button {
            id: closeButton
            objectName: "tillSettingsClose"
            text: dialog.model.editable ? "Cancel" : "Close"
            flat: true
            onClicked: dialog.answer(null)
            Keys.onReturnPressed: dialog.answer(null)
        }
        Button {
            id: saveButton
            objectName: "tillSettingsSave"
            visible: dialog.model.editable
            enabled: !dialog.model.saving
            text: dialog.model.saving ? "Saving..." : "Save"
            highlighted: true
            onClicked: dialog.model.save()
            Keys.onReturnPressed: dialog.model.save()
        }
    }
}
