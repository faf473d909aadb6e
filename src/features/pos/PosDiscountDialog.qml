import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The narrow layout's discount sheet: a quick choice or a figure ("15%" or an amount).
AppDialog {
    id: dialog
    objectName: "posDiscountDialog"
    anchors.centerIn: undefined
    x: 0
    y: parent.height - height
    width: parent.width
    title: "Apply Discount"

    onOpened: field.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 10
        RowLayout {
            spacing: 8
            Repeater {
                model: ["5%", "10%", "20%", "Flat ₹50"]
                Button {
                    required property string modelData
                    text: modelData
                    onClicked: dialog.answer(modelData === "Flat ₹50" ? "50" : modelData)
                }
            }
        }
        Text { text: "Custom Discount (Value or %)"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
        TextField {
            id: field
            objectName: "customDiscountField"
            Layout.fillWidth: true
            placeholderText: "e.g. 15 or 500"
            onAccepted: dialog.answer(text)
        }
        Button {
            Layout.fillWidth: true
            text: "Apply Discount"
            highlighted: true
            onClicked: dialog.answer(field.text)
        }
    }
}
