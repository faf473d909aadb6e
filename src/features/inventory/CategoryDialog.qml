import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// "Add New Category": answers with the trimmed name once it passes the editor's check.
AppDialog {
    id: dialog
    objectName: "categoryDialog"
    required property QtObject editor
    property string error: ""
    title: "Add New Category"
    width: Math.min(parent.width - 32, 420)
    onOpened: nameField.forceActiveFocus()

    function add() {
        error = editor.categoryNameError(nameField.text)
        if (error === "")
            dialog.answer(nameField.text.trim())
    }

    contentItem: ColumnLayout {
        spacing: 6
        TextField {
            id: nameField
            objectName: "categoryNameField"
            Layout.fillWidth: true
            placeholderText: "e.g. Electronics"
            Accessible.name: "Category Name"
            onAccepted: dialog.add()
            onTextEdited: dialog.error = ""
        }
        Label {
            visible: dialog.error !== ""
            text: dialog.error
            color: AppTheme.error
            font.family: AppTheme.fontFamily; font.pixelSize: 12
        }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; onClicked: dialog.answer(null) }
        Button { objectName: "addCategoryConfirm"; text: "Add"; highlighted: true; onClicked: dialog.add() }
    }
}
