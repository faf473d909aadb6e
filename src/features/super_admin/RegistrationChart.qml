import QtQuick
import QtQuick.Controls
import QtCharts
import Quivo

// Shop owners registered per month: one bar each, in the order the server listed them.
ChartView {
    id: chart
    required property SuperAdminConsoleModel model
    readonly property color bar: AppTheme.tone("blue")
    height: 300
    antialiasing: true
    legend.visible: false
    backgroundColor: "transparent"
    plotAreaColor: "transparent"
    backgroundRoundness: 0
    margins { left: 0; right: 8; top: 8; bottom: 0 }

    BarCategoryAxis {
        id: months
        categories: chart.model.registrationLabels
        labelsColor: AppTheme.textSecondary
        labelsFont.family: AppTheme.fontFamily
        labelsFont.pixelSize: 12
        gridVisible: false
        lineVisible: false
    }
    ValueAxis {
        id: counts
        min: 0
        max: chart.model.registrationTop
        labelFormat: "%d"
        tickCount: 6
        labelsColor: AppTheme.textSecondary
        labelsFont.family: AppTheme.fontFamily
        labelsFont.pixelSize: 11
        gridLineColor: AppTheme.divider
        lineVisible: false
    }
    BarSeries {
        id: series
        axisX: months
        axisY: counts
        // About 22 pixels per bar whatever the number of months.
        barWidth: Math.min(0.9, 22 / Math.max(1, chart.plotArea.width / Math.max(1, chart.model.registrationLabels.length)))
        BarSet {
            id: set
            label: "Registrations"
            color: chart.bar
            borderColor: chart.bar
            values: chart.model.registrationCounts
        }
        onHovered: (status, index, barset) => {
            tip.visible = status
            if (status) {
                tip.text = chart.model.registrationLabels[index] + ": " + chart.model.registrationCounts[index]
                const at = chart.mapToPosition(Qt.point(index, chart.model.registrationCounts[index]), series)
                tip.x = at.x - tip.width / 2
                tip.y = Math.max(0, at.y - tip.height - 8)
            }
        }
    }
    ToolTip {
        id: tip
        contentItem: Label { text: tip.text; font: AppTheme.bodyMedium; color: AppTheme.textOnPrimary }
        background: Rectangle { radius: 8; color: AppTheme.primary }
    }
}
