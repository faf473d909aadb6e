import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A month calendar for picking a range: the first click picks the start, the second the end
// (an earlier day starts again). Days outside from..to cannot be picked. Keyboard: arrows move
// the day, Page Up/Down the month, Enter picks.
Popup {
    id: picker
    property date from: new Date(2020, 0, 1)
    property date to: new Date()
    property date start
    property date end
    property bool pickingEnd: false
    property date cursor: new Date()
    signal picked(date start, date end)

    modal: true
    focus: true
    padding: 12
    background: Rectangle { radius: 12; color: AppTheme.surface; border.color: AppTheme.divider }

    function dayOnly(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()) }
    function sameDay(a, b) { return !isNaN(a) && !isNaN(b) && a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate() }
    function selectable(d) { return dayOnly(d) >= dayOnly(from) && dayOnly(d) <= dayOnly(to) }
    function pick(d) {
        if (!selectable(d))
            return
        if (!pickingEnd || dayOnly(d) < dayOnly(start)) {
            start = dayOnly(d); end = dayOnly(d); pickingEnd = true
        } else {
            end = dayOnly(d); pickingEnd = false
            picked(start, end)
        }
        cursor = dayOnly(d)
    }
    function moveCursor(days) {
        const next = new Date(cursor.getFullYear(), cursor.getMonth(), cursor.getDate() + days)
        if (selectable(next)) cursor = next
    }
    function moveMonth(months) {
        const next = new Date(cursor.getFullYear(), cursor.getMonth() + months, Math.min(cursor.getDate(), 28))
        cursor = selectable(next) ? next : (months < 0 ? dayOnly(from) : dayOnly(to))
    }
    onOpened: { cursor = isNaN(end) ? new Date() : end; pickingEnd = false; grid.forceActiveFocus() }

    contentItem: ColumnLayout {
        spacing: 8
        Keys.onLeftPressed: picker.moveCursor(-1)
        Keys.onRightPressed: picker.moveCursor(1)
        Keys.onUpPressed: picker.moveCursor(-7)
        Keys.onDownPressed: picker.moveCursor(7)
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_PageUp) { picker.moveMonth(-1); event.accepted = true }
            else if (event.key === Qt.Key_PageDown) { picker.moveMonth(1); event.accepted = true }
        }
        Keys.onReturnPressed: picker.pick(picker.cursor)
        Keys.onEnterPressed: picker.pick(picker.cursor)
        RowLayout {
            ToolButton { text: "‹"; font.pixelSize: 20; onClicked: picker.moveMonth(-1) }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: grid.title
                color: AppTheme.textMain
                font.weight: Font.DemiBold
            }
            ToolButton { text: "›"; font.pixelSize: 20; onClicked: picker.moveMonth(1) }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: grid.locale
            delegate: Text { text: shortName; horizontalAlignment: Text.AlignHCenter; color: AppTheme.textSecondary; font.pixelSize: 12
                required property string shortName }
        }
        MonthGrid {
            id: grid
            objectName: "rangeMonthGrid"
            Layout.fillWidth: true
            implicitWidth: 300
            month: picker.cursor.getMonth()
            year: picker.cursor.getFullYear()
            locale: Qt.locale("en_US")
            focus: true
            delegate: Rectangle {
                id: day
                required property var model
                readonly property date when: new Date(model.year, model.month, model.day)
                readonly property bool inside: !isNaN(picker.start) && !isNaN(picker.end) && picker.dayOnly(when) >= picker.start && picker.dayOnly(when) <= picker.end
                readonly property bool edge: picker.sameDay(when, picker.start) || picker.sameDay(when, picker.end)
                implicitHeight: 36
                radius: edge ? 18 : 0
                color: edge ? AppTheme.primary : inside ? Qt.alpha(AppTheme.primary, 0.18) : "transparent"
                border.color: picker.sameDay(when, picker.cursor) ? AppTheme.primary : "transparent"
                opacity: model.month === grid.month ? 1 : 0.35
                Text {
                    anchors.centerIn: parent
                    text: day.model.day
                    color: day.edge ? AppTheme.textOnPrimary : picker.selectable(day.when) ? AppTheme.textMain : AppTheme.disabled
                    font.family: AppTheme.fontFamily
                }
                TapHandler { onTapped: picker.pick(day.when) }
            }
        }
        Label {
            text: picker.pickingEnd ? "Now pick the last day" : "Pick the first day"
            color: AppTheme.textSecondary
            font.pixelSize: 12
        }
    }
}
