import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// "Filter Orders": the date range, payment method, status and customer phone. Choices are kept
// as soon as they are made; "Apply Filters" reloads.
Popup {
    id: sheet
    required property OrdersScreenModel model
    parent: Overlay.overlay
    modal: true
    focus: true
    x: (parent.width - width) / 2
    y: parent.height - height
    width: Math.min(parent.width, 560)
    padding: 20
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    background: Rectangle { radius: 16; color: AppTheme.surface; border.color: AppTheme.divider }
    onOpened: rangeButton.forceActiveFocus()

    function toDate(iso) { const p = iso.split("-"); return new Date(+p[0], +p[1] - 1, +p[2]) }
    function apply() { close(); model.reload() }

    component Choice: RowLayout {
        id: choice
        property var options: []
        property string value
        signal chosen(string value)
        spacing: 6
        Repeater {
            model: choice.options
            Button {
                required property var modelData
                text: modelData[1]
                checkable: true
                checked: choice.value === modelData[0]
                highlighted: checked
                flat: !checked
                onClicked: choice.chosen(modelData[0])
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text { text: "Filter Orders"; color: AppTheme.textMain; font: AppTheme.titleLarge }
        RowLayout {
            spacing: 8
            Button {
                id: rangeButton
                objectName: "rangeButton"
                Layout.fillWidth: true
                text: sheet.model.startText + "  to  " + sheet.model.endText
                icon.source: "qrc:/assets/icons/receipt.svg"
                onClicked: picker.open()
            }
        }
        RowLayout {
            spacing: 6
            Repeater {
                model: [[1, "Today"], [7, "7 days"], [30, "30 days"], [90, "90 days"]]
                Button { required property var modelData; text: modelData[1]; flat: true; onClicked: sheet.model.setLastDays(modelData[0]) }
            }
        }
        Text { text: "Payment Method"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
        Choice {
            options: [["", "All"], ["Cash", "Cash"], ["Online", "Online"]]
            value: sheet.model.paymentMethod
            onChosen: (v) => sheet.model.paymentMethod = v
        }
        Text { text: "Status"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
        Choice {
            options: [["", "All"], ["completed", "Completed"], ["pending", "Pending"], ["returned", "Returned"]]
            value: sheet.model.status
            onChosen: (v) => sheet.model.status = v
        }
        Text { text: "Customer Phone"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
        TextField {
            objectName: "customerPhoneFilter"
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: sheet.model.customerPhone
            onTextEdited: sheet.model.customerPhone = text
            onAccepted: sheet.apply()
        }
        Button {
            objectName: "applyFiltersButton"
            Layout.fillWidth: true
            text: "Apply Filters"
            highlighted: true
            onClicked: sheet.apply()
            Keys.onReturnPressed: sheet.apply()
        }
    }

    DateRangePicker {
        id: picker
        parent: Overlay.overlay
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        from: sheet.toDate(sheet.model.firstSelectableIso)
        to: sheet.toDate(sheet.model.lastSelectableIso)
        start: sheet.toDate(sheet.model.startIso)
        end: sheet.toDate(sheet.model.endIso)
        onPicked: (first, last) => {
            sheet.model.setRangeIso(Qt.formatDate(first, "yyyy-MM-dd"), Qt.formatDate(last, "yyyy-MM-dd"))
            close()
        }
    }
}
