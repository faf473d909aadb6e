import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtCharts
import Quivo

// This month's sales, day by day: a line over a filled area in the theme's primary colour.
// Wider than its place when the month is long; it then scrolls sideways.
Rectangle {
    id: card
    required property DashboardScreenModel model
    implicitHeight: column.implicitHeight + 40
    radius: 18
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
        spacing: 12
        RowLayout {
            spacing: 10
            Glyph { glyph: "trending"; size: 20; color: AppTheme.primary }
            Label {
                text: "Current Month Sales Trend"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: AppTheme.textMain
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
        Label {
            visible: !card.model.hasTrend
            text: "No current month sales trend data available."
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Flickable {
            id: scroller
            visible: card.model.hasTrend
            Layout.fillWidth: true
            Layout.preferredHeight: chart.height
            contentWidth: chart.width
            contentHeight: chart.height
            interactive: contentWidth > width
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            ChartView {
                id: chart
                width: card.model.chartWidth(scroller.width)
                height: 220
                antialiasing: true
                legend.visible: false
                backgroundColor: "transparent"
                plotAreaColor: "transparent"
                backgroundRoundness: 0
                margins { left: 0; right: 8; top: 8; bottom: 0 }

                CategoryAxis {
                    id: xAxis
                    min: card.model.trendXMin
                    max: card.model.trendXMax
                    labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
                    labelsColor: AppTheme.textSecondary
                    labelsFont.family: AppTheme.fontFamily
                    labelsFont.pixelSize: 11
                    gridVisible: false
                    lineVisible: false
                }
                CategoryAxis {
                    id: yAxis
                    min: 0
                    max: card.model.trendUpper
                    labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
                    labelsColor: AppTheme.textSecondary
                    labelsFont.family: AppTheme.fontFamily
                    labelsFont.pixelSize: 11
                    gridLineColor: AppTheme.divider
                    lineVisible: false
                }
                AreaSeries {
                    id: area
                    axisX: xAxis
                    axisY: yAxis
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)
                    // The area's own border would also run along the bottom and the sides.
                    borderWidth: 0
                    borderColor: "transparent"
                    upperSeries: LineSeries { id: areaTop }
                }
                LineSeries {
                    id: line
                    axisX: xAxis
                    axisY: yAxis
                    color: AppTheme.primary
                    width: 3
                    onHovered: (point, state) => card.showTip(point, state)
                }
                ScatterSeries {
                    id: dots
                    axisX: xAxis
                    axisY: yAxis
                    visible: card.model.trendDots
                    markerSize: 9
                    color: AppTheme.primary
                    borderColor: AppTheme.surface
                    borderWidth: 2
                    onHovered: (point, state) => card.showTip(point, state)
                }
            }
            ToolTip {
                id: tip
                property int day: 0
                text: card.model.tooltipDate(day) + "\n" + card.model.tooltipAmount(day)
                contentItem: Label {
                    text: tip.text
                    horizontalAlignment: Text.AlignHCenter
                    font: AppTheme.bodyMedium
                    color: AppTheme.textOnPrimary
                }
                background: Rectangle { radius: 8; color: AppTheme.primary }
            }
        }
    }

    function showTip(point, state) {
        if (!state) {
            tip.visible = false
            return
        }
        tip.day = Math.round(point.x)
        const at = chart.mapToPosition(Qt.point(tip.day, card.model.trendValues[tip.day - 1] || 0), line)
        tip.x = at.x - tip.width / 2
        tip.y = Math.max(0, at.y - tip.height - 10)
        tip.visible = true
    }

    // The series and the axes' labels follow the model.
    function rebuild() {
        areaTop.clear()
        line.clear()
        dots.clear()
        const values = card.model.trendValues
        for (let i = 0; i < values.length; ++i) {
            areaTop.append(i + 1, values[i])
            line.append(i + 1, values[i])
            dots.append(i + 1, values[i])
        }
        for (const label of Array.from(yAxis.categoriesLabels))
            yAxis.remove(label)
        for (const tick of card.model.trendYTicks)
            yAxis.append(tick.label, tick.value)
        for (const label of Array.from(xAxis.categoriesLabels))
            xAxis.remove(label)
        for (const tick of card.model.trendXTicks(scroller.width))
            xAxis.append(tick.label, tick.value)
    }
    Connections {
        target: card.model
        function onChanged() { card.rebuild() }
    }
    Connections {
        target: scroller
        function onWidthChanged() { card.rebuild() }
    }
    Component.onCompleted: rebuild()
}
