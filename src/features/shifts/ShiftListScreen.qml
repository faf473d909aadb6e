import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Past shifts by the day they opened, each with what the drawer should have held and its
// difference. Keyboard: arrows move, Enter opens the report, C closes an open shift (the
// owner's any, a cashier's own), T today, W 7 days, M 30 days, Ctrl+L picks days, F5 reloads,
// Escape goes back.
Page {
    id: page
    objectName: "ShiftListScreen"
    readonly property ShiftListScreenModel model: ShiftListScreenModel { }
    property bool started: false
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: activate()
    Component.onCompleted: if (!StackView.view) Qt.callLater(activate)
    function activate() {
        if (!started) {
            started = true
            model.start()
        } else {
            model.reload() // back from a close: the shift shows closed
        }
        list.forceActiveFocus()
    }
    function toDate(iso) { const p = iso.split("-"); return new Date(+p[0], +p[1] - 1, +p[2]) }
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "F5"; enabled: InputScope.active; onActivated: page.model.reload() }
    Shortcut { sequence: "Ctrl+L"; enabled: InputScope.active; onActivated: picker.open() }

    header: PageHeader {
        title: "Shifts"
        showBack: true
        onBackClicked: App.navigator.pop()
        ToolButton {
            icon.source: "qrc:/assets/icons/restart.svg"
            icon.color: AppTheme.textMain
            focusPolicy: Qt.NoFocus
            ToolTip.visible: hovered
            ToolTip.text: "Reload (F5)"
            onClicked: page.model.reload()
        }
    }

    DateRangePicker {
        id: picker
        parent: Overlay.overlay
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        to: page.toDate(page.model.lastSelectableIso)
        start: page.toDate(page.model.startIso)
        end: page.toDate(page.model.endIso)
        onPicked: (first, last) => {
            page.model.setRangeIso(Qt.formatDate(first, "yyyy-MM-dd"), Qt.formatDate(last, "yyyy-MM-dd"))
            close()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Flow {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            Button { text: "Today"; flat: true; focusPolicy: Qt.NoFocus; onClicked: page.model.setLastDays(1); ToolTip.visible: hovered; ToolTip.text: "T" }
            Button { text: "7 days"; flat: true; focusPolicy: Qt.NoFocus; onClicked: page.model.setLastDays(7); ToolTip.visible: hovered; ToolTip.text: "W" }
            Button { text: "30 days"; flat: true; focusPolicy: Qt.NoFocus; onClicked: page.model.setLastDays(30); ToolTip.visible: hovered; ToolTip.text: "M" }
            Button {
                objectName: "shiftRangeButton"
                text: page.model.rangeText
                icon.source: "qrc:/assets/icons/clipboard.svg"
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: "Pick days (Ctrl+L)"
                onClicked: picker.open()
            }
            Label {
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: page.model.totalDifferenceText
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
            }
        }

        ListView {
            id: list
            objectName: "shiftList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: page.model.shifts
            spacing: 8
            clip: true
            keyNavigationEnabled: true
            currentIndex: 0
            onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0
            ScrollBar.vertical: ScrollBar { }
            section.property: "day"
            section.delegate: Label {
                required property string section
                x: (list.width - Math.min(list.width - 32, 880)) / 2
                topPadding: 12
                bottomPadding: 4
                text: section
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppTheme.textSecondary
            }
            Keys.onReturnPressed: page.model.openShift(currentIndex)
            Keys.onEnterPressed: page.model.openShift(currentIndex)
            Keys.onPressed: (event) => {
                if (event.modifiers !== Qt.NoModifier)
                    return
                if (event.key === Qt.Key_C) {
                    page.model.closeShift(currentIndex)
                    event.accepted = true
                    return
                }
                const days = { [Qt.Key_T]: 1, [Qt.Key_W]: 7, [Qt.Key_M]: 30 }[event.key]
                if (days) {
                    page.model.setLastDays(days)
                    event.accepted = true
                }
            }

            Label {
                anchors.centerIn: parent
                visible: list.count === 0 && !page.model.loading
                text: "No shifts on these days"
                font: AppTheme.bodyLarge
                color: AppTheme.textSecondary
            }
            BusyIndicator { anchors.centerIn: parent; running: page.model.loading; visible: running }

            delegate: Rectangle {
                id: card
                required property int index
                required property string title
                required property string subtitle
                required property string status
                required property bool open
                required property string expectedText
                required property string countedText
                required property string differenceText
                required property string differenceTone
                required property bool local
                required property string day
                required property string amountsText
                required property bool canClose
                readonly property bool current: list.activeFocus && list.currentIndex === index
                x: (list.width - width) / 2
                width: Math.min(list.width - 32, 880)
                implicitHeight: cardRow.implicitHeight + 28
                radius: 14
                color: AppTheme.surface
                border.width: current ? 2 : 1
                border.color: current ? AppTheme.primary : AppTheme.divider
                MouseArea {
                    anchors.fill: parent
                    onClicked: { list.currentIndex = card.index; page.model.openShift(card.index) }
                }
                // Side by side on a wide card; on a narrow one the amounts and the close go under the title.
                GridLayout {
                    id: cardRow
                    readonly property bool wide: page.model.isWideCard(card.width)
                    anchors.fill: parent
                    anchors.margins: 14
                    columns: wide ? 3 : 1
                    columnSpacing: 12
                    rowSpacing: 6
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: card.title; font.weight: Font.DemiBold; font.pixelSize: 16; color: AppTheme.textMain }
                        Label {
                            Layout.fillWidth: true
                            text: card.subtitle
                            wrapMode: Text.Wrap
                            font: AppTheme.bodyMedium
                            color: AppTheme.textSecondary
                        }
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: !cardRow.wide
                        Label {
                            Layout.alignment: cardRow.wide ? Qt.AlignRight : Qt.AlignLeft
                            Layout.fillWidth: !cardRow.wide
                            text: card.amountsText
                            wrapMode: Text.Wrap
                            font: AppTheme.bodyMedium
                            color: AppTheme.textSecondary
                        }
                        Label {
                            Layout.alignment: cardRow.wide ? Qt.AlignRight : Qt.AlignLeft
                            text: card.differenceText
                            font.weight: Font.DemiBold
                            font.pixelSize: 16
                            color: AppTheme.tone(card.differenceTone)
                        }
                    }
                    Button {
                        objectName: "closeShiftButton"
                        visible: card.canClose
                        text: "Close shift"
                        focusPolicy: Qt.NoFocus
                        ToolTip.visible: hovered
                        ToolTip.text: "Count the drawer and close (C)"
                        onClicked: { list.currentIndex = card.index; page.model.closeShift(card.index) }
                    }
                }
            }
        }
    }
}
