import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The user's shift. No shift open: the float counted note by note, then "Open Shift". Open:
// its figures, cash in and out with a reason, and "Close Shift", which counts the drawer again
// against what it should hold. Keyboard: Enter moves through the count and submits, Ctrl+I and
// Ctrl+O cash in and out, Ctrl+H past shifts, Ctrl+R the running report, Escape backs out of the
// close, then leaves.
Page {
    id: page
    objectName: "ShiftScreen"
    // A scanner's burst must not land in a count or an amount: the page takes it and says so.
    InputScope.acceptsScans: true
    InputScope.onScanned: code => page.model.onScanned(code)
    // Another's open shift to close (the owner from the list), in the backend's form.
    property var closing: ({})
    readonly property ShiftScreenModel model: ShiftScreenModel { closing: page.closing }
    readonly property int mode: model.mode
    // Counting on a wide window: the count on the left, what it comes to on the right.
    readonly property bool sideBySide: model.isWide(width) && (mode === ShiftScreenModel.Opening || mode === ShiftScreenModel.Closing)
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: activate()
    Component.onCompleted: if (!StackView.view) Qt.callLater(activate)
    // Every time the screen comes back (from the till, say): the figures as they stand now.
    function activate() {
        model.start()
        focusFirst()
    }
    function focusFirst() {
        if (mode === ShiftScreenModel.Opening || mode === ShiftScreenModel.Closing)
            counterView.focusFirst()
        else if (mode === ShiftScreenModel.Running)
            amountField.forceActiveFocus()
    }
    onModeChanged: Qt.callLater(focusFirst)
    function back() {
        if (mode === ShiftScreenModel.Closing)
            model.cancelClose()
        else
            App.navigator.pop()
    }
    Keys.onEscapePressed: back()
    Shortcut { sequence: "Ctrl+H"; enabled: InputScope.active; onActivated: page.model.showPastShifts() }
    Shortcut { sequence: "Ctrl+R"; enabled: InputScope.active && page.mode === ShiftScreenModel.Running; onActivated: page.model.showReport() }
    Shortcut {
        sequence: "Ctrl+I"
        enabled: InputScope.active && page.mode === ShiftScreenModel.Running
        onActivated: { page.model.cashOut = false; amountField.forceActiveFocus() }
    }
    Shortcut {
        sequence: "Ctrl+O"
        enabled: InputScope.active && page.mode === ShiftScreenModel.Running
        onActivated: { page.model.cashOut = true; amountField.forceActiveFocus() }
    }

    // Expected, counted and the difference while the drawer is counted at the close.
    component CloseSummary: Rectangle {
        implicitHeight: summaryColumn.implicitHeight + 32
        radius: 16
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.divider
        ColumnLayout {
            id: summaryColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: "Expected in drawer"; font: AppTheme.bodyLarge; color: AppTheme.textMain }
                Label { objectName: "expectedCash"; text: page.model.expectedText; font: AppTheme.bodyLarge; color: AppTheme.textMain }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: "Counted"; font: AppTheme.bodyLarge; color: AppTheme.textMain }
                Label { text: page.model.counter.totalText; font: AppTheme.bodyLarge; color: AppTheme.textMain }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: "Difference"; font: AppTheme.titleLarge; color: AppTheme.textMain }
                Label {
                    objectName: "cashDifference"
                    text: page.model.differenceText
                    font: AppTheme.titleLarge
                    color: AppTheme.tone(page.model.differenceTone)
                }
            }
        }
    }

    header: PageHeader {
        title: page.model.title
        showBack: true
        onBackClicked: page.back()
        ToolButton {
            objectName: "shiftReportButton"
            visible: page.mode === ShiftScreenModel.Running
            icon.source: "qrc:/assets/icons/receipt.svg"
            icon.color: AppTheme.textMain
            focusPolicy: Qt.NoFocus
            ToolTip.visible: hovered
            ToolTip.text: "Report so far (Ctrl+R)"
            onClicked: page.model.showReport()
        }
        ToolButton {
            objectName: "pastShiftsButton"
            icon.source: "qrc:/assets/icons/clipboard.svg"
            icon.color: AppTheme.textMain
            focusPolicy: Qt.NoFocus
            ToolTip.visible: hovered
            ToolTip.text: "Past shifts (Ctrl+H)"
            onClicked: page.model.showPastShifts()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: page.mode === ShiftScreenModel.Loading
        visible: running
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: page.mode !== ShiftScreenModel.Loading
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: column
            x: (flick.width - width) / 2
            y: 24
            width: Math.min(flick.width - 32, page.sideBySide ? 1040 : 640)
            spacing: 16

            Label {
                Layout.fillWidth: true
                text: page.model.subtitle
                visible: text.length > 0
                wrapMode: Text.Wrap
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
            }

            Rectangle {
                objectName: "keptHereBanner"
                visible: page.model.keptOnThisMachine
                Layout.fillWidth: true
                implicitHeight: bannerText.implicitHeight + 20
                radius: 10
                color: AppTheme.helpBoxBackground
                Label {
                    id: bannerText
                    anchors.fill: parent
                    anchors.margins: 10
                    wrapMode: Text.Wrap
                    text: "The server keeps no shifts: this one is kept on this machine, and its figures come from the sales made here."
                    font: AppTheme.bodyMedium
                    color: AppTheme.textMain
                }
            }

            // Running: what the drawer should hold so far, cash in and out, the entries.
            Rectangle {
                visible: page.mode === ShiftScreenModel.Running
                Layout.fillWidth: true
                implicitHeight: figures.implicitHeight + 32
                radius: 16
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.divider
                FigureRows {
                    id: figures
                    anchors.fill: parent
                    anchors.margins: 16
                    rows: page.model.figures
                }
            }

            Rectangle {
                visible: page.mode === ShiftScreenModel.Running
                Layout.fillWidth: true
                implicitHeight: entryForm.implicitHeight + 32
                radius: 16
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.divider
                ColumnLayout {
                    id: entryForm
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    Label { text: "Cash in or out"; font: AppTheme.titleLarge; color: AppTheme.textMain }
                    RowLayout {
                        spacing: 8
                        RadioButton {
                            id: inButton
                            objectName: "cashInChoice"
                            text: "Cash in"
                            checked: !page.model.cashOut
                            onToggled: page.model.cashOut = !checked
                            KeyNavigation.tab: outButton
                            ToolTip.visible: hovered
                            ToolTip.text: "Ctrl+I"
                        }
                        RadioButton {
                            id: outButton
                            objectName: "cashOutChoice"
                            text: "Cash out"
                            checked: page.model.cashOut
                            onToggled: page.model.cashOut = checked
                            KeyNavigation.tab: amountField
                            ToolTip.visible: hovered
                            ToolTip.text: "Ctrl+O"
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        TextField {
                            id: amountField
                            objectName: "entryAmount"
                            Layout.preferredWidth: 140
                            placeholderText: "₹ Amount"
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            text: page.model.entryAmount
                            onTextEdited: page.model.entryAmount = text
                            KeyNavigation.tab: reasonField
                            Keys.onReturnPressed: reasonField.forceActiveFocus()
                            Keys.onEnterPressed: reasonField.forceActiveFocus()
                        }
                        TextField {
                            id: reasonField
                            objectName: "entryReason"
                            Layout.fillWidth: true
                            placeholderText: "Reason (bank change, milk, supplier…)"
                            maximumLength: 120
                            text: page.model.entryReason
                            onTextEdited: page.model.entryReason = text
                            KeyNavigation.tab: recordButton
                            onAccepted: page.model.submitEntry()
                        }
                        Button {
                            id: recordButton
                            objectName: "recordEntryButton"
                            text: "Record"
                            enabled: !page.model.busy
                            KeyNavigation.tab: closeButton
                            onClicked: page.model.submitEntry()
                            Keys.onReturnPressed: page.model.submitEntry()
                        }
                    }
                    Label {
                        visible: page.model.entryError.length > 0
                        text: page.model.entryError
                        color: AppTheme.error
                        font: AppTheme.bodyMedium
                    }
                    Repeater {
                        model: page.model.entries
                        delegate: RowLayout {
                            id: entry
                            required property string kind
                            required property string reason
                            required property string time
                            required property string amountText
                            required property string tone
                            Layout.fillWidth: true
                            Label { text: entry.kind; font.weight: Font.DemiBold; color: AppTheme.textMain }
                            Label {
                                Layout.fillWidth: true
                                text: (entry.reason.length ? entry.reason + " · " : "") + entry.time
                                elide: Text.ElideRight
                                color: AppTheme.textSecondary
                            }
                            Label { text: entry.amountText; color: AppTheme.tone(entry.tone) }
                        }
                    }
                }
            }

            Button {
                id: closeButton
                objectName: "startCloseButton"
                visible: page.mode === ShiftScreenModel.Running
                Layout.alignment: Qt.AlignRight
                text: "Close Shift"
                highlighted: true
                onClicked: page.model.startClose()
                Keys.onReturnPressed: page.model.startClose()
            }

            // Narrow: what the count comes to stays above it, in sight while counting.
            CloseSummary {
                visible: page.mode === ShiftScreenModel.Closing && !page.sideBySide
                Layout.fillWidth: true
            }

            // Opening and closing: the drawer counted, and beside it what it comes to.
            GridLayout {
                Layout.fillWidth: true
                visible: page.mode === ShiftScreenModel.Opening || page.mode === ShiftScreenModel.Closing
                columns: page.sideBySide ? 2 : 1
                columnSpacing: 16
                rowSpacing: 16

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 560
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: countColumn.implicitHeight + 32
                    radius: 16
                    color: AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.divider
                    ColumnLayout {
                        id: countColumn
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 12
                        Label {
                            text: page.mode === ShiftScreenModel.Opening ? "Opening float" : "Cash in the drawer"
                            font: AppTheme.titleLarge
                            color: AppTheme.textMain
                        }
                        CashCounter {
                            id: counterView
                            Layout.fillWidth: true
                            counter: page.model.counter
                            onAccepted: page.mode === ShiftScreenModel.Opening ? tillField.forceActiveFocus() : page.model.confirmClose()
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 440
                    Layout.alignment: Qt.AlignTop
                    spacing: 16

                    CloseSummary {
                        objectName: "closeSummarySide"
                        visible: page.mode === ShiftScreenModel.Closing && page.sideBySide
                        Layout.fillWidth: true
                    }

                    RowLayout {
                        visible: page.mode === ShiftScreenModel.Opening
                        Layout.fillWidth: true
                        spacing: 12
                        Label { text: "Till"; font: AppTheme.bodyLarge; color: AppTheme.textMain }
                        TextField {
                            id: tillField
                            objectName: "tillField"
                            Layout.preferredWidth: 90
                            maximumLength: 8
                            text: page.model.till
                            onTextEdited: page.model.till = text
                            onAccepted: page.model.openShift()
                            KeyNavigation.tab: openButton
                        }
                        Item { Layout.fillWidth: true }
                        Button {
                            id: openButton
                            objectName: "openShiftButton"
                            text: "Open Shift"
                            highlighted: true
                            enabled: !page.model.busy
                            onClicked: page.model.openShift()
                            Keys.onReturnPressed: page.model.openShift()
                        }
                    }

                    RowLayout {
                        visible: page.mode === ShiftScreenModel.Closing
                        Layout.fillWidth: true
                        spacing: 12
                        Item { Layout.fillWidth: true }
                        Button {
                            objectName: "cancelCloseButton"
                            text: "Back"
                            flat: true
                            onClicked: page.model.cancelClose()
                            Keys.onReturnPressed: page.model.cancelClose()
                        }
                        Button {
                            objectName: "confirmCloseButton"
                            text: "Close Shift"
                            highlighted: true
                            enabled: !page.model.busy
                            onClicked: page.model.confirmClose()
                            Keys.onReturnPressed: page.model.confirmClose()
                        }
                    }
                }
            }
        }
    }
}
