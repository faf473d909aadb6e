import QtQuick
import QtQuick.Controls
import QtCharts
import Quivo

// Monthly spend as bars in the theme's primary colour; the value shows on hover.
ChartView {
    id: chart
    property var labels: []
    property var values: []
    property real maximum: 0
    antialiasing: true
    legend.visible: false
    backgroundColor: "transparent"
    plotAreaColor: "transparent"
    margins { left: 0; right: 0; top: 4; bottom: 0 }

    BarSeries {
        id: series
        // Bars about 16 pixels wide whatever the width.
        barWidth: chart.values.length > 0 ? Math.min(1, 16 / Math.max(1, chart.plotArea.width / chart.values.length)) : 0.5
        axisX: BarCategoryAxis {
            categories: chart.labels
            labelsColor: AppTheme.textSecondary
            labelsFont.pixelSize: 11
            gridVisible: false
            lineVisible: false
        }
        axisY: ValueAxis {
            min: 0
            // An all-zero history still gets a readable axis.
            max: chart.maximum > 0 ? chart.maximum : 1
            labelsColor: AppTheme.textSecondary
            labelsFont.pixelSize: 11
            gridLineColor: AppTheme.divider
            lineVisible: false
            labelFormat: "%.0f"
        }
        BarSet { id: bars; values: chart.values; color: AppTheme.primary; borderColor: AppTheme.primary }
        onHovered: (status, index, barset) => {
            tip.visible = status
            tip.text = "₹" + Math.round(barset.at(index))
        }
    }
    ToolTip { id: tip; x: chart.plotArea.x + 8; y: chart.plotArea.y }
}
