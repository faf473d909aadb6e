import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Add or edit a cashier. Enter saves; the dialog keeps what was typed until the save succeeds.
AppDialog {
    id: dialog
    objectName: "cashierFormDialog"
    required property CashierFormModel model
    title: model.title
    width: Math.min(parent.width - 32, 480)
    closePolicy: model.saving ? Popup.NoAutoClose : Popup.CloseOnEscape

    Connections { target: dialog.model; function onSaved() { dialog.answer(true) } }
    onOpened: nameField.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 10
        SpaciousTextField {
            id: nameField
            objectName: "cashierNameField"
            hint: "Name"
            icon: "qrc:/assets/icons/person.svg"
            text: dialog.model.name
            errorText: dialog.model.nameError
            onEdited: (text) => dialog.model.name = text
            onAccepted: dialog.model.save()
        }
        SpaciousTextField {
            objectName: "cashierEmailField"
            hint: "Email"
            icon: "qrc:/assets/icons/mail.svg"
            inputMethodHints: Qt.ImhEmailCharactersOnly
            text: dialog.model.email
            errorText: dialog.model.emailError
            onEdited: (text) => dialog.model.email = text
            onAccepted: dialog.model.save()
        }
        SpaciousTextField {
            objectName: "cashierPhoneField"
            hint: "Phone"
            icon: "qrc:/assets/icons/phone.svg"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: dialog.model.phone
            onEdited: (text) => dialog.model.phone = text
            onAccepted: dialog.model.save()
        }
        SpaciousTextField {
            objectName: "cashierPasswordField"
            visible: !dialog.model.isEdit
            hint: "Password"
            icon: "qrc:/assets/icons/lock.svg"
            obscured: true
            text: dialog.model.password
            errorText: dialog.model.passwordError
            onEdited: (text) => dialog.model.password = text
            onAccepted: dialog.model.save()
        }
        SpaciousTextField {
            objectName: "cashierConfirmField"
            visible: !dialog.model.isEdit
            hint: "Confirm Password"
            icon: "qrc:/assets/icons/lock.svg"
            obscured: true
            text: dialog.model.confirm
            errorText: dialog.model.confirmError
            onEdited: (text) => dialog.model.confirm = text
            onAccepted: dialog.model.save()
        }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; enabled: !dialog.model.saving; onClicked: dialog.answer(false) }
        Button {
            objectName: "saveCashierButton"
            text: dialog.model.confirmLabel
            highlighted: true
            enabled: !dialog.model.saving
            onClicked: dialog.model.save()
        }
    }
}
