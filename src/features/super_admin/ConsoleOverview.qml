import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The platform's figures and the monthly registrations. Pull down (or F5) to reload.
Flickable {
    id: overview
    required property SuperAdminConsoleModel model
    readonly property real columnWidth: Math.min(width - 48, 1100)
    contentWidth: width
    contentHeight: body.implicitHeight + 48
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    ScrollBar.vertical: ScrollBar { }
    onDragEnded: if (contentY < -72) overview.model.refresh()

    BusyIndicator {
        anchors.centerIn: parent
        running: overview.model.statsLoading && !overview.model.refreshing
        visible: running
    }
    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        width: 36
        height: 36
        running: overview.model.refreshing
        visible: running
    }

    ColumnLayout {
        id: body
        visible: !overview.model.statsLoading || overview.model.refreshing
        x: (overview.width - overview.columnWidth) / 2
        y: 24 + (overview.model.refreshing ? 36 : 0)
        width: overview.columnWidth
        spacing: 20

        Label {
            text: "Global Platform Analytics"
            font: AppTheme.displayMedium
            color: AppTheme.textMain
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        Flow {
            id: cards
            Layout.fillWidth: true
            spacing: 16
            // Between 220 and 280 wide; as many to a row as fit.
            readonly property int perRow: Math.max(1, Math.floor((width + spacing) / (220 + spacing)))
            readonly property real cardWidth: Math.max(220, Math.min(280, (width - (perRow - 1) * spacing) / perRow))
            MetricCard {
                objectName: "registeredShopsCard"
                width: Math.min(cards.cardWidth, cards.width)
                title: "Registered Shops"
                value: overview.model.totalShops
                caption: "Total Store Owners/Admins"
                glyph: "store"
                accent: AppTheme.tone("blue")
            }
            MetricCard {
                objectName: "totalCashiersCard"
                width: Math.min(cards.cardWidth, cards.width)
                title: "Total Cashiers"
                value: overview.model.totalCashiers
                caption: "Active staff accounts"
                glyph: "people"
                accent: AppTheme.tone("green")
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: chartColumn.implicitHeight + 40
            radius: 18
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.divider
            ColumnLayout {
                id: chartColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                spacing: 8
                RowLayout {
                    spacing: 10
                    Glyph { glyph: "trending"; size: 20; color: AppTheme.primary }
                    Label {
                        text: "Admin Registration History (Last 6 Months)"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: AppTheme.textMain
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                    }
                }
                RegistrationChart {
                    model: overview.model
                    Layout.fillWidth: true
                    Layout.preferredHeight: 300
                }
            }
        }
    }
}
