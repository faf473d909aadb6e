import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Add or edit a customer. Stays open with what was typed until the save succeeds.
AppDialog {
    id: dialog
    objectName: "customerEditorDialog"
    required property CustomerEditorModel model
    title: model.title
    width: Math.min(parent.width - 32, 480)
    closePolicy: model.saving ? Popup.NoAutoClose : Popup.CloseOnEscape

    Connections { target: dialog.model; function onSaved() { dialog.answer(true) } }
    onOpened: name.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 8
        TextField {
            id: name
            objectName: "editorNameField"
            Layout.fillWidth: true
            placeholderText: "Name"
            text: dialog.model.name
            onTextEdited: dialog.model.name = text
            onAccepted: mobile.forceActiveFocus()
        }
        TextField {
            id: mobile
            objectName: "editorMobileField"
            Layout.fillWidth: true
            placeholderText: "Mobile"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: dialog.model.mobile
            onTextEdited: dialog.model.mobile = text
            onAccepted: email.forceActiveFocus()
        }
        TextField {
            id: email
            objectName: "editorEmailField"
            Layout.fillWidth: true
            placeholderText: "Email (Optional)"
            inputMethodHints: Qt.ImhEmailCharactersOnly
            text: dialog.model.email
            onTextEdited: dialog.model.email = text
            onAccepted: address.forceActiveFocus()
        }
        TextField {
            id: address
            objectName: "editorAddressField"
            Layout.fillWidth: true
            placeholderText: "Address (Optional)"
            text: dialog.model.address
            onTextEdited: dialog.model.address = text
            onAccepted: gstin.forceActiveFocus()
        }
        TextField {
            id: gstin
            objectName: "editorGstinField"
            Layout.fillWidth: true
            placeholderText: "GSTIN (Optional, for business buyers)"
            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
            text: dialog.model.gstin
            onTextEdited: dialog.model.gstin = text
            onAccepted: dialog.model.save()
        }
        Label {
            objectName: "editorGstinError"
            visible: dialog.model.gstinError.length > 0
            Layout.fillWidth: true
            text: dialog.model.gstinError
            color: AppTheme.error
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; enabled: !dialog.model.saving; onClicked: dialog.answer(false) }
        Button {
            objectName: "saveCustomerButton"
            text: dialog.model.saveLabel
            highlighted: true
            enabled: !dialog.model.saving
            onClicked: dialog.model.save()
        }
    }
}
