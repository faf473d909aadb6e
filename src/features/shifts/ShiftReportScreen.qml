import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One shift's report as it prints. Keyboard: Ctrl+P prints, Ctrl+S saves a PDF, Ctrl+K closes
// an open shift (after the drawer is counted), Escape goes back.
Page {
    id: page
    objectName: "ShiftReportScreen"
    property var shift: ({})
    readonly property ShiftReportModel model: ShiftReportModel { shift: page.shift }
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: printButton.forceActiveFocus()
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "Ctrl+P"; enabled: InputScope.active; onActivated: page.model.print() }
    Shortcut { sequence: "Ctrl+S"; enabled: InputScope.active; onActivated: page.model.savePdf() }
    Shortcut { sequence: "Ctrl+K"; enabled: InputScope.active && page.model.canClose; onActivated: page.model.closeShift() }

    header: PageHeader {
        title: page.model.title
        showBack: true
        onBackClicked: App.navigator.pop()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: paper.height + 96
        clip: true
        ScrollBar.vertical: ScrollBar { }

        Rectangle {
            id: paper
            x: (flick.width - width) / 2
            y: 24
            width: Math.min(flick.width - 32, 520)
            height: body.implicitHeight + 40
            radius: 8
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.divider
            ColumnLayout {
                id: body
                anchors.fill: parent
                anchors.margins: 20
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: page.model.title
                    font: AppTheme.titleLarge
                    color: AppTheme.textMain
                }
                Repeater {
                    model: page.model.header
                    delegate: Label {
                        required property string modelData
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: modelData
                        font: AppTheme.bodyMedium
                        color: AppTheme.textSecondary
                    }
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 4
                    Repeater {
                        model: page.model.rows
                        delegate: Item {
                            id: row
                            required property bool section
                            required property string label
                            required property string value
                            required property bool strong
                            width: parent.width
                            height: Math.max(labelText.implicitHeight, valueText.implicitHeight) + (section ? 12 : 0)
                            Label {
                                id: labelText
                                anchors.left: parent.left
                                anchors.right: valueText.left
                                anchors.rightMargin: 12
                                anchors.bottom: parent.bottom
                                text: row.label
                                wrapMode: Text.Wrap
                                font.family: AppTheme.fontFamily
                                font.pixelSize: row.section ? 15 : 14
                                font.weight: row.strong ? Font.DemiBold : Font.Normal
                                color: row.section ? AppTheme.primary : AppTheme.textMain
                            }
                            Label {
                                id: valueText
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                text: row.value
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                                font.weight: row.strong ? Font.DemiBold : Font.Normal
                                color: AppTheme.textMain
                            }
                        }
                    }
                }
            }
        }
    }

    RowLayout {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 12
        Button {
            id: pdfButton
            objectName: "saveReportPdfButton"
            text: "Save PDF"
            icon.source: "qrc:/assets/icons/document.svg"
            ToolTip.visible: hovered
            ToolTip.text: "Ctrl+S"
            KeyNavigation.tab: printButton
            KeyNavigation.backtab: closeButton.visible ? closeButton : printButton
            onClicked: page.model.savePdf()
            Keys.onReturnPressed: page.model.savePdf()
        }
        Button {
            id: printButton
            objectName: "printReportButton"
            text: "Print"
            highlighted: true
            enabled: !page.model.printing
            icon.source: "qrc:/assets/icons/print.svg"
            ToolTip.visible: hovered
            ToolTip.text: "Ctrl+P"
            KeyNavigation.tab: closeButton.visible ? closeButton : pdfButton
            KeyNavigation.backtab: pdfButton
            onClicked: page.model.print()
            Keys.onReturnPressed: page.model.print()
        }
        Button {
            id: closeButton
            objectName: "closeReportShiftButton"
            visible: page.model.canClose
            text: "Close shift"
            ToolTip.visible: hovered
            ToolTip.text: "Count the drawer and close (Ctrl+K)"
            KeyNavigation.tab: pdfButton
            KeyNavigation.backtab: printButton
            onClicked: page.model.closeShift()
            Keys.onReturnPressed: page.model.closeShift()
            Keys.onEnterPressed: page.model.closeShift()
        }
    }
}
