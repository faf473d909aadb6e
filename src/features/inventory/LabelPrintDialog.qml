import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Shelf labels for the chosen products: the sheet, labels per product, slots already used on
// the first sheet, in-store codes for products without a SKU. Enter prints, Ctrl+S saves a
// PDF, Ctrl+T prints on the till's thermal printer (when it has one), Escape backs out.
AppDialog {
    id: dialog
    objectName: "labelPrintDialog"
    required property LabelPrintModel model
    title: "Print Shelf Labels"
    width: Math.min(parent.width - 32, 560)
    closePolicy: Popup.CloseOnEscape
    onOpened: sheetBox.forceActiveFocus()

    // A number typed but not yet confirmed counts too.
    function commit() {
        dialog.model.copies = copiesBox.valueFromText(copiesBox.contentItem.text, copiesBox.locale)
        dialog.model.skip = skipBox.valueFromText(skipBox.contentItem.text, skipBox.locale)
    }
    function print() { commit(); dialog.answer(LabelPrintModel.Print) }
    function savePdf() { commit(); dialog.answer(LabelPrintModel.SavePdf) }
    function printThermal() { commit(); dialog.answer(LabelPrintModel.PrintThermal) }
    Shortcut { sequence: "Ctrl+S"; enabled: dialog.opened; onActivated: dialog.savePdf() }
    Shortcut {
        sequence: "Ctrl+T"
        enabled: dialog.opened && dialog.model.thermalAvailable
        onActivated: dialog.printThermal()
    }

    contentItem: ColumnLayout {
        spacing: 12
        Keys.onReturnPressed: dialog.print()
        Keys.onEnterPressed: dialog.print()
        Label {
            text: "Label sheet (A4)"
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily; font.pixelSize: 12
        }
        ComboBox {
            id: sheetBox
            objectName: "labelSheetBox"
            Layout.fillWidth: true
            Layout.preferredWidth: 0 // the dialog's width, not the longest name's
            model: dialog.model.sheetNames
            currentIndex: dialog.model.sheetIndex
            onActivated: index => dialog.model.sheetIndex = index
            KeyNavigation.tab: copiesBox
            Keys.onReturnPressed: dialog.print()
            Keys.onEnterPressed: dialog.print()
        }
        // Side by side when there is room, one under the other in a narrow window.
        Flow {
            Layout.fillWidth: true
            spacing: 16
            ColumnLayout {
                spacing: 4
                Label {
                    text: "Labels per product"
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily; font.pixelSize: 12
                }
                SpinBox {
                    id: copiesBox
                    objectName: "labelCopiesBox"
                    from: 1; to: 99
                    editable: true
                    value: dialog.model.copies
                    onValueModified: dialog.model.copies = value
                    KeyNavigation.tab: skipBox
                    Keys.onReturnPressed: dialog.print()
                    Keys.onEnterPressed: dialog.print()
                }
            }
            ColumnLayout {
                spacing: 4
                Label {
                    text: "Used labels on the first sheet"
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily; font.pixelSize: 12
                }
                SpinBox {
                    id: skipBox
                    objectName: "labelSkipBox"
                    from: 0; to: dialog.model.maxSkip
                    editable: true
                    value: dialog.model.skip
                    onValueModified: dialog.model.skip = value
                    KeyNavigation.tab: assignBox.visible ? assignBox : printButton
                    Keys.onReturnPressed: dialog.print()
                    Keys.onEnterPressed: dialog.print()
                }
            }
            // The first sheet: used slots grey, the run's labels blue.
            Grid {
                id: preview
                objectName: "labelSheetPreview"
                columns: dialog.model.columns
                spacing: 1
                readonly property real cell: Math.min(12, 90 / dialog.model.rows)
                Repeater {
                    model: dialog.model.columns * dialog.model.rows
                    Rectangle {
                        required property int index
                        width: preview.cell * 1.6; height: preview.cell
                        radius: 1
                        color: index < dialog.model.skip ? AppTheme.divider
                             : index < dialog.model.skip + dialog.model.labelCount ? AppTheme.primary : "transparent"
                        border.width: 1
                        border.color: AppTheme.divider
                    }
                }
            }
        }
        Label {
            objectName: "labelSummary"
            text: dialog.model.summary
            color: AppTheme.textMain
            font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
        }
        CheckBox {
            id: assignBox
            objectName: "assignCodesBox"
            visible: dialog.model.missingCount > 0
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            checked: dialog.model.assignCodes
            text: dialog.model.missingText + " Give them in-store EAN-13 codes (saved to the products)"
            onToggled: dialog.model.assignCodes = checked
            KeyNavigation.tab: printButton
            contentItem: Label {
                leftPadding: assignBox.indicator.width + assignBox.spacing
                text: assignBox.text
                wrapMode: Text.WordWrap
                color: AppTheme.textMain
                font.family: AppTheme.fontFamily; font.pixelSize: 13
                verticalAlignment: Text.AlignVCenter
            }
        }
        Label {
            objectName: "labelWarning"
            visible: text !== ""
            Layout.fillWidth: true
            text: dialog.model.warning
            wrapMode: Text.WordWrap
            color: AppTheme.error
            font.family: AppTheme.fontFamily; font.pixelSize: 12
        }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; onClicked: dialog.answer(null); KeyNavigation.tab: sheetBox }
        Button {
            objectName: "saveLabelsPdfButton"
            text: "Save PDF"
            flat: true
            ToolTip.visible: hovered
            ToolTip.text: "Save the sheets as a PDF in Documents (Ctrl+S)"
            onClicked: dialog.savePdf()
        }
        Button {
            objectName: "printThermalLabelsButton"
            visible: dialog.model.thermalAvailable
            text: "Thermal"
            flat: true
            ToolTip.visible: hovered
            ToolTip.text: "One label after another on the till's receipt printer (Ctrl+T)"
            onClicked: dialog.printThermal()
        }
        Button {
            id: printButton
            objectName: "printLabelsButton"
            text: "Print…"
            highlighted: true
            ToolTip.visible: hovered
            ToolTip.text: "Print through the print dialog (Enter)"
            onClicked: dialog.print()
        }
    }
}
