import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A new password for one cashier, typed twice. Enter saves.
AppDialog {
    id: dialog
    objectName: "cashierPasswordDialog"
    required property CashierPasswordModel model
    title: "Change Password"
    width: Math.min(parent.width - 32, 440)
    closePolicy: model.saving ? Popup.NoAutoClose : Popup.CloseOnEscape

    Connections { target: dialog.model; function onSaved() { dialog.answer(true) } }
    onOpened: passwordField.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 10
        Label {
            text: dialog.model.prompt
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.bottomMargin: 4
        }
        SpaciousTextField {
            id: passwordField
            objectName: "newPasswordField"
            hint: "New Password"
            icon: "qrc:/assets/icons/lock.svg"
            obscured: true
            text: dialog.model.password
            errorText: dialog.model.passwordError
            onEdited: (text) => dialog.model.password = text
            onAccepted: dialog.model.save()
        }
        SpaciousTextField {
            objectName: "confirmPasswordField"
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
            objectName: "updatePasswordButton"
            text: "Update Password"
            highlighted: true
            enabled: !dialog.model.saving
            onClicked: dialog.model.save()
        }
    }
}
