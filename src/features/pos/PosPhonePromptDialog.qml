import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Asks for the customer's mobile number before a receipt is shared.
AppDialog {
    id: dialog
    objectName: "posPhonePromptDialog"
    required property PosPhonePromptModel model
    closePolicy: Popup.CloseOnEscape
    title: "Customer Mobile Number"
    width: Math.min(parent.width - 32, 440)

    function submit() {
        const phone = model.submit()
        if (phone.length)
            answer(phone)
    }
    onOpened: field.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 8
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Enter the customer mobile number to share the order summary on WhatsApp."
            color: AppTheme.textMain
            font.family: AppTheme.fontFamily
        }
        Text { text: "Mobile Number"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
        TextField {
            id: field
            objectName: "phoneField"
            Layout.fillWidth: true
            placeholderText: "+91 9876543210"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: dialog.model.text
            onTextEdited: dialog.model.text = text
            onAccepted: dialog.submit()
        }
        Text { visible: dialog.model.error.length > 0; text: dialog.model.error; color: AppTheme.error; font.family: AppTheme.fontFamily }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; onClicked: dialog.answer(null) }
        Button { text: "Continue"; highlighted: true; onClicked: dialog.submit() }
    }
}
