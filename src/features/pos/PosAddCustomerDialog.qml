import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A new customer from the till: name and mobile number.
AppDialog {
    id: dialog
    objectName: "posAddCustomerDialog"
    required property PosAddCustomerModel model
    title: "Add New Customer"
    width: Math.min(parent.width - 32, 500)
    closePolicy: dialog.model.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections { target: dialog.model; function onSaved(record: var) { dialog.answer(record) } }
    onOpened: name.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 8
        TextField {
            id: name
            objectName: "customerNameField"
            Layout.fillWidth: true
            placeholderText: "Full Name"
            text: dialog.model.name
            onTextEdited: dialog.model.name = text
            KeyNavigation.tab: mobile
            onAccepted: mobile.forceActiveFocus()
        }
        TextField {
            id: mobile
            objectName: "customerMobileField"
            Layout.fillWidth: true
            placeholderText: "Mobile Number"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: dialog.model.mobile
            onTextEdited: dialog.model.mobile = text
            onAccepted: dialog.model.save()
        }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; enabled: !dialog.model.saving; onClicked: dialog.answer(null) }
        Button {
            objectName: "saveCustomerButton"
            text: "Save Customer"
            icon.source: dialog.model.saving ? "" : "qrc:/assets/icons/check.svg"
            highlighted: true
            enabled: !dialog.model.saving
            onClicked: dialog.model.save()
            BusyIndicator { anchors.left: parent.left; anchors.verticalCenter: parent.verticalCenter; width: 24; height: 24; running: dialog.model.saving; visible: running }
        }
    }
}
