import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Add or edit a supplier. Stays open with what was typed until the save succeeds.
AppDialog {
    id: dialog
    objectName: "supplierEditorDialog"
    required property SupplierEditorModel model
    title: model.heading
    width: Math.min(parent.width - 32, 500)
    closePolicy: model.saving ? Popup.NoAutoClose : Popup.CloseOnEscape

    Connections { target: dialog.model; function onSaved() { dialog.answer(true) } }
    onOpened: company.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: dialog.model.subheading
            color: AppTheme.textSecondary
            font: AppTheme.bodyMedium
        }
        TextField {
            id: company
            objectName: "supplierCompanyField"
            Layout.fillWidth: true
            placeholderText: dialog.model.isEdit ? "Company Name" : "Company Name (e.g. Sharma Traders)"
            text: dialog.model.company
            onTextEdited: dialog.model.company = text
            onAccepted: person.forceActiveFocus()
        }
        TextField {
            id: person
            objectName: "supplierNameField"
            Layout.fillWidth: true
            placeholderText: dialog.model.isEdit ? "Contact Person" : "Contact Person (e.g. Ramesh Kumar)"
            text: dialog.model.name
            onTextEdited: dialog.model.name = text
            onAccepted: phone.forceActiveFocus()
        }
        TextField {
            id: phone
            objectName: "supplierPhoneField"
            Layout.fillWidth: true
            placeholderText: dialog.model.isEdit ? "Phone Number" : "Phone Number (e.g. 9876543210)"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: dialog.model.phone
            onTextEdited: dialog.model.phone = text
            onAccepted: email.forceActiveFocus()
        }
        TextField {
            id: email
            objectName: "supplierEmailField"
            Layout.fillWidth: true
            placeholderText: dialog.model.isEdit ? "Email Address" : "Email Address (e.g. orders@sharmatraders.in)"
            inputMethodHints: Qt.ImhEmailCharactersOnly
            text: dialog.model.email
            onTextEdited: dialog.model.email = text
            onAccepted: dialog.model.save()
        }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; enabled: !dialog.model.saving; onClicked: dialog.answer(false) }
        Button {
            objectName: "saveSupplierButton"
            text: dialog.model.saveLabel
            highlighted: true
            enabled: !dialog.model.saving
            onClicked: dialog.model.save()
        }
    }
}
