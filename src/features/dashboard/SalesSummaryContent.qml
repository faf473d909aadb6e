import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtCharts
import Quivo

// The "Sales Summary" tab: the last 7, 30 or 90 days. Pull down (or the refresh button) to
// reload.
Item {
    id: tab
    readonly property SalesSummaryModel model: SalesSummaryModel { }
    readonly property real columnWidth: Math.min(width - 32, 1200)
    readonly property var cards: model.cardLayout(columnWidth)

    // Loaded the first time the tab is shown.
    function activate() { model.start() }
    function focusPeriods() { periodButtons.itemAt(1).forceActiveFocus() }

    BusyIndicator {
        anchors.centerIn: parent
        running: tab.model.loading
        visible: running
    }

    Flickable {
        id: scroller
        objectName: "salesSummaryScroller"
        anchors.fill: parent
        visible: !tab.model.loading
        contentWidth: width
        contentHeight: Math.max(height, body.implicitHeight + 48)
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar { }
        onDragEnded: if (contentY < -72) tab.model.refresh()

        Label {
            objectName: "salesSummaryFailed"
            anchors.centerIn: parent
            visible: !tab.model.hasData
            text: "Failed to load data"
            font: AppTheme.bodyLarge
            color: AppTheme.textSecondary
        }

        ProgressBar {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            indeterminate: true
            visible: tab.model.refreshing && tab.model.hasData
        }

        ColumnLayout {
            id: body
            visible: tab.model.hasData
            x: (scroller.width - tab.columnWidth) / 2
            y: 20
            width: tab.columnWidth
            spacing: 16

            // The date range and the period buttons.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: rangeRow.implicitHeight + 32
                radius: 18
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.divider
                RowLayout {
                    id: rangeRow
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 20; rightMargin: 12 }
                    spacing: 8
                    ColumnLayout {
                        spacing: 0
                        Layout.fillWidth: true
                        Label { text: "Date Range"; font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.Bold; color: AppTheme.textMain }
                        Label { text: tab.model.periodText; font: AppTheme.bodyMedium; color: AppTheme.textSecondary; wrapMode: Text.WordWrap; Layout.fillWidth: true }
                    }
                    Repeater {
                        id: periodButtons
                        model: ["7", "30", "90"]
                        delegate: Button {
                            required property string modelData
                            readonly property bool current: tab.model.period === modelData
                            objectName: "period" + modelData
                            text: modelData + "d"
                            flat: !current
                            highlighted: current
                            implicitWidth: 56
                            onClicked: tab.model.setPeriod(modelData)
                            Keys.onReturnPressed: tab.model.setPeriod(modelData)
                        }
                    }
                    ToolButton {
                        objectName: "summaryRefreshButton"
                        icon.source: "qrc:/assets/icons/restart.svg"
                        icon.color: AppTheme.textMain
                        ToolTip.visible: hovered
                        ToolTip.text: "Refresh"
                        onClicked: tab.model.refresh()
                    }
                }
            }

            // Headline figures: one row when wide; Total Sales alone, then two, when narrow.
            Flow {
                Layout.fillWidth: true
                spacing: 12
                HeadlineCard {
                    objectName: "summaryTotalSales"
                    model: tab.model
                    width: tab.cards.firstWidth
                    title: "Total Sales"
                    glyph: "payment"
                    value: tab.model.totalSales
                    accent: AppTheme.tone("green")
                }
                HeadlineCard {
                    model: tab.model
                    width: tab.cards.cardWidth
                    title: "Total Orders"
                    glyph: "receipt"
                    value: tab.model.totalOrders
                    money: false
                    accent: AppTheme.tone("blue")
                }
                HeadlineCard {
                    model: tab.model
                    width: tab.cards.cardWidth
                    title: "Avg Order"
                    glyph: "trending"
                    value: tab.model.averageOrder
                    accent: AppTheme.tone("orange")
                }
            }

            SummaryCard {
                Layout.fillWidth: true
                title: tab.model.hasDaily ? "Daily Sales" : ""
                glyph: "trending"
                Label {
                    visible: !tab.model.hasDaily
                    text: "No sales data for this period"
                    font: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                    Layout.fillWidth: true
                    Layout.preferredHeight: 60
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                ChartView {
                    id: daily
                    visible: tab.model.hasDaily
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    antialiasing: true
                    legend.visible: false
                    backgroundColor: "transparent"
                    plotAreaColor: "transparent"
                    backgroundRoundness: 0
                    margins { left: 0; right: 4; top: 4; bottom: 0 }
                    BarCategoryAxis {
                        id: days
                        categories: tab.model.dailyLabels
                        labelsVisible: tab.model.dayLabelsFit(daily.plotArea.width)
                        labelsColor: AppTheme.textSecondary
                        labelsFont.family: AppTheme.fontFamily
                        labelsFont.pixelSize: 10
                        gridVisible: false
                        lineVisible: false
                    }
                    CategoryAxis {
                        id: amounts
                        min: 0
                        max: tab.model.dailyTop
                        labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
                        labelsColor: AppTheme.textSecondary
                        labelsFont.family: AppTheme.fontFamily
                        labelsFont.pixelSize: 11
                        gridLineColor: AppTheme.divider
                        lineVisible: false
                    }
                    BarSeries {
                        id: bars
                        axisX: days
                        axisY: amounts
                        barWidth: Math.min(0.95, tab.model.barWidth / Math.max(1, daily.plotArea.width / Math.max(1, tab.model.dailyLabels.length)))
                        BarSet {
                            label: "Sales"
                            color: AppTheme.primary
                            borderColor: AppTheme.primary
                            values: tab.model.dailyValues
                        }
                        onHovered: (status, index, barset) => {
                            dayTip.visible = status
                            if (status) {
                                dayTip.text = tab.model.dayTooltip(index)
                                const at = daily.mapToPosition(Qt.point(index, tab.model.dailyValues[index]), bars)
                                dayTip.x = at.x - dayTip.width / 2
                                dayTip.y = Math.max(0, at.y - dayTip.height - 8)
                            }
                        }
                    }
                    ToolTip {
                        id: dayTip
                        contentItem: Label { text: dayTip.text; horizontalAlignment: Text.AlignHCenter; font: AppTheme.bodyMedium; color: AppTheme.textOnPrimary }
                        background: Rectangle { radius: 8; color: AppTheme.primary }
                    }
                    function rebuildTicks() {
                        for (const label of Array.from(amounts.categoriesLabels))
                            amounts.remove(label)
                        for (const tick of tab.model.dailyTicks())
                            amounts.append(tick.label, tick.value)
                    }
                    Connections { target: tab.model; function onChanged() { daily.rebuildTicks() } }
                    Component.onCompleted: rebuildTicks()
                }
            }

            SummaryCard {
                Layout.fillWidth: true
                title: tab.model.categories.count > 0 ? "Sales by Category" : ""
                glyph: "category"
                Label {
                    visible: tab.model.categories.count === 0
                    text: "No category-wise sales available for selected period."
                    font: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.preferredHeight: 60
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                ChartView {
                    id: ring
                    visible: tab.model.categories.count > 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: 220
                    antialiasing: true
                    legend.visible: false
                    backgroundColor: "transparent"
                    plotAreaColor: "transparent"
                    backgroundRoundness: 0
                    margins { left: 0; right: 0; top: 0; bottom: 0 }
                    PieSeries {
                        id: pie
                        size: 1.0
                        holeSize: 0.37
                    }
                    function rebuild() {
                        pie.clear()
                        for (const item of tab.model.categorySlices()) {
                            const slice = pie.append(item.name, item.amount)
                            slice.color = item.color
                            slice.borderColor = AppTheme.surface
                            slice.borderWidth = 3
                            slice.label = item.share
                            slice.labelVisible = true
                            slice.labelPosition = PieSlice.LabelInsideNormal
                            slice.labelColor = "white"
                            slice.labelFont = Qt.font({ family: AppTheme.fontFamily, pixelSize: 11, weight: Font.Bold })
                        }
                    }
                    Connections { target: tab.model; function onChanged() { ring.rebuild() } }
                    Component.onCompleted: rebuild()
                }
                Repeater {
                    model: tab.model.categories
                    delegate: RowLayout {
                        required property string name
                        required property string color
                        required property string legend
                        Layout.fillWidth: true
                        spacing: 10
                        Rectangle { implicitWidth: 12; implicitHeight: 12; radius: 6; color: parent.color }
                        Label { text: parent.name; font: AppTheme.bodyMedium; color: AppTheme.textMain; Layout.fillWidth: true; elide: Text.ElideRight }
                        Label { text: parent.legend; font: AppTheme.bodyMedium; color: AppTheme.textSecondary }
                    }
                }
            }

            SummaryCard {
                visible: tab.model.payments.count > 0
                Layout.fillWidth: true
                title: "Payment Methods"
                glyph: "payment"
                Repeater {
                    model: tab.model.payments
                    delegate: RowLayout {
                        id: payRow
                        required property string method
                        required property string countText
                        required property string amountText
                        required property string glyph
                        required property string tone
                        readonly property color colour: AppTheme.tone(tone)
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: 18
                            color: Qt.rgba(payRow.colour.r, payRow.colour.g, payRow.colour.b, AppTheme.dark ? 0.22 : 0.12)
                            Glyph { anchors.centerIn: parent; glyph: payRow.glyph; size: 18; color: payRow.colour }
                        }
                        ColumnLayout {
                            spacing: 0
                            Layout.fillWidth: true
                            Label { text: payRow.method; font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.Bold; color: AppTheme.textMain }
                            Label { text: payRow.countText; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.textSecondary }
                        }
                        Label { text: payRow.amountText; font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold; color: payRow.colour }
                    }
                }
            }

            SummaryCard {
                visible: tab.model.recentOrders.count > 0
                Layout.fillWidth: true
                title: "Recent Orders"
                glyph: "receipt"
                Repeater {
                    model: tab.model.recentOrders
                    delegate: RowLayout {
                        id: orderRow
                        required property string buyer
                        required property string when
                        required property string amount
                        required property string status
                        required property string statusTone
                        required property string payment
                        required property string paymentTone
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        spacing: 12
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Label { text: orderRow.buyer; font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold; color: AppTheme.textMain; elide: Text.ElideRight; Layout.fillWidth: true }
                            Label { text: orderRow.when; visible: text.length > 0; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.textSecondary }
                        }
                        ColumnLayout {
                            spacing: 4
                            Label { Layout.alignment: Qt.AlignRight; text: orderRow.amount; font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.Bold; color: AppTheme.textMain }
                            RowLayout {
                                Layout.alignment: Qt.AlignRight
                                spacing: 6
                                Badge { text: orderRow.status; tone: orderRow.statusTone }
                                Badge { text: orderRow.payment; tone: orderRow.paymentTone }
                            }
                        }
                    }
                }
            }
        }
    }
}
