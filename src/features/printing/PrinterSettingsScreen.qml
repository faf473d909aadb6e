import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The till's printer and cash drawer. Opens in the printer choice; Tab walks the form, Enter in
// a field saves, Ctrl+S saves, Ctrl+P prints a test page, Escape goes back. A cashier sees the
// settings without being able to change them.
Page {
    id: page
    objectName: "PrinterSettingsScreen"
    readonly property PrinterSettingsScreenModel model: PrinterSettingsScreenModel { }
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: kindCombo.forceActiveFocus()
    Keys.onEscapePressed: page.model.cancel()
    Shortcut { sequence: "Ctrl+S"; enabled: InputScope.active && page.model.editable; onActivated: page.model.save() }
    Shortcut { sequence: "Ctrl+P"; enabled: InputScope.active; onActivated: page.model.printTestPage() }

    header: PageHeader {
        title: "Printer"
        showBack: true
        onBackClicked: page.model.cancel()
    }

    footer: Rectangle {
        implicitHeight: 88
        color: AppTheme.pageBackground
        RowLayout {
            anchors.fill: parent
            anchors.margins: 16
            anchors.leftMargin: Math.max(16, (parent.width - 640) / 2)
            anchors.rightMargin: Math.max(16, (parent.width - 640) / 2)
            spacing: 12
            Button {
                id: testButton
                objectName: "testPrintButton"
                Layout.preferredHeight: 52
                visible: page.model.direct
                enabled: !page.model.testing
                text: page.model.testing ? "Printing..." : "Print Test Page"
                icon.source: "qrc:/assets/icons/print.svg"
                ToolTip.visible: hovered
                ToolTip.text: "Ctrl+P"
                onClicked: page.model.printTestPage()
                Keys.onReturnPressed: page.model.printTestPage()
                KeyNavigation.tab: saveButton
            }
            PrimaryButton {
                id: saveButton
                objectName: "savePrinterButton"
                Layout.fillWidth: true
                visible: page.model.editable
                text: "Save"
                handler: function() { page.model.save() }
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 640)
            x: (parent.width - width) / 2
            y: 16
            spacing: 14

            Label {
                objectName: "printerNote"
                Layout.fillWidth: true
                text: page.model.editable
                      ? "Receipts print on this printer. A thermal printer spoken to directly prints at once after each sale and can open the cash drawer wired to it. Changes apply the next time the till opens."
                      : "Set by the shop owner."
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
                wrapMode: Text.WordWrap
            }

            ComboBox {
                id: kindCombo
                objectName: "printerKindCombo"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                enabled: page.model.editable
                model: page.model.kindChoices
                currentIndex: page.model.kindIndex
                onActivated: (index) => page.model.kindIndex = index
                Keys.onReturnPressed: popup.visible ? popup.close() : targetField.forceActiveFocus()
                KeyNavigation.tab: targetField.input
            }
            SpaciousTextField {
                id: targetField
                objectName: "printerTargetField"
                hint: page.model.targetLabel
                icon: "qrc:/assets/icons/print.svg"
                readOnly: !page.model.editable
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                text: page.model.target
                errorText: page.model.targetError
                onEdited: (t) => page.model.target = t
                onAccepted: page.model.save()
                nextTab: installedCombo.visible ? installedCombo : (page.model.direct ? widthCombo : paperCombo)
            }
            // Picking an installed printer fills in its name as the system spells it.
            ComboBox {
                id: installedCombo
                objectName: "installedPrinterCombo"
                visible: page.model.installedPrinters.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                enabled: page.model.editable
                model: page.model.installedPrinters
                // A picker (the name chosen shows in the field above) whose arrow keys start from
                // the printer named there, or before the first.
                currentIndex: page.model.installedPrinters.indexOf(page.model.target.trim())
                displayText: "Choose an installed printer…"
                onActivated: (index) => page.model.chooseInstalled(index)
                Keys.onReturnPressed: popup.visible ? popup.close() : page.model.save()
                KeyNavigation.tab: page.model.direct ? widthCombo : paperCombo
            }
            Label {
                visible: page.model.targetHint.length > 0 && page.model.targetError.length === 0
                Layout.leftMargin: 20
                text: "For example " + page.model.targetHint
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }

            // The system printer: the receipt's page layout.
            ComboBox {
                id: paperCombo
                objectName: "systemPaperCombo"
                visible: !page.model.direct
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                enabled: page.model.editable
                model: ["80 mm roll", "A4"]
                currentIndex: page.model.systemPaperIndex
                onActivated: (index) => page.model.systemPaperIndex = index
                Keys.onReturnPressed: popup.visible ? popup.close() : page.model.save()
                KeyNavigation.tab: saveButton
            }

            // A thermal printer: its width, its rupee sign and the drawer.
            ColumnLayout {
                visible: page.model.direct
                Layout.fillWidth: true
                spacing: 14
                Label { Layout.topMargin: 6; text: "Paper"; font: AppTheme.titleLarge; color: AppTheme.textMain }
                ComboBox {
                    id: widthCombo
                    objectName: "paperWidthCombo"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    enabled: page.model.editable
                    model: page.model.widthChoices
                    currentIndex: page.model.widthIndex
                    onActivated: (index) => page.model.widthIndex = index
                    Keys.onReturnPressed: popup.visible ? popup.close() : page.model.save()
                    KeyNavigation.tab: columnsField.visible ? columnsField.input : rupeeSwitch
                }
                SpaciousTextField {
                    id: columnsField
                    objectName: "paperColumnsField"
                    visible: page.model.widthIndex === PrinterSettingsScreenModel.OtherWidth
                    hint: "Characters per line"
                    icon: "qrc:/assets/icons/document.svg"
                    readOnly: !page.model.editable
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: page.model.columnsText
                    errorText: page.model.columnsError
                    onEdited: (t) => page.model.columnsText = t
                    onAccepted: page.model.save()
                    nextTab: rupeeSwitch
                }

                Label { Layout.topMargin: 6; text: "Rupee sign"; font: AppTheme.titleLarge; color: AppTheme.textMain }
                Switch {
                    id: rupeeSwitch
                    objectName: "rupeeCodePageSwitch"
                    Layout.fillWidth: true
                    enabled: page.model.editable
                    text: "The printer has ₹ in one of its code pages"
                    checked: page.model.rupeeInCodePage
                    onToggled: page.model.rupeeInCodePage = checked
                    Keys.onReturnPressed: page.model.save()
                    KeyNavigation.tab: page.model.rupeeInCodePage ? codePageField.input : drawerSwitch
                }
                Label {
                    Layout.fillWidth: true
                    text: page.model.rupeeInCodePage
                          ? "The code page's number (ESC t) and the sign's byte in it, from the printer's manual."
                          : "Amounts print with \"Rs.\", which every printer has."
                    font: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                    wrapMode: Text.WordWrap
                }
                RowLayout {
                    visible: page.model.rupeeInCodePage
                    Layout.fillWidth: true
                    spacing: 12
                    SpaciousTextField {
                        id: codePageField
                        objectName: "codePageField"
                        hint: "Code page"
                        readOnly: !page.model.editable
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: page.model.codePageText
                        errorText: page.model.codePageError
                        onEdited: (t) => page.model.codePageText = t
                        onAccepted: page.model.save()
                        nextTab: rupeeByteField.input
                    }
                    SpaciousTextField {
                        id: rupeeByteField
                        objectName: "rupeeByteField"
                        hint: "Byte of ₹ (128 to 255, or hex)"
                        readOnly: !page.model.editable
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        text: page.model.rupeeByteText
                        errorText: page.model.rupeeByteError
                        onEdited: (t) => page.model.rupeeByteText = t
                        onAccepted: page.model.save()
                        nextTab: drawerSwitch
                    }
                }

                Label { Layout.topMargin: 6; text: "Cash drawer"; font: AppTheme.titleLarge; color: AppTheme.textMain }
                Switch {
                    id: drawerSwitch
                    objectName: "cashDrawerSwitch"
                    Layout.fillWidth: true
                    enabled: page.model.editable
                    text: "Open the drawer after a sale with cash"
                    checked: page.model.cashDrawer
                    onToggled: page.model.cashDrawer = checked
                    Keys.onReturnPressed: page.model.save()
                    KeyNavigation.tab: testButton
                }
                Label {
                    Layout.fillWidth: true
                    text: "The drawer plugs into the printer. At the till, F9 or the drawer button opens it without a sale, and that is recorded as a no-sale."
                    font: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
