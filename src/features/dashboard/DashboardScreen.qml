import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The shop's home: greeting, the day's figures, this month's sales, quick actions, best sellers
// and dead stock, with the side menu. Pull down (or F5) to refresh; Escape asks before leaving.
Page {
    id: page
    objectName: "DashboardScreen"
    readonly property DashboardScreenModel model: DashboardScreenModel { }
    property bool started: false
    readonly property real columnWidth: model.pageLayout(overview.width).contentWidth
    readonly property bool wide: model.isWide(overview.width)
    readonly property var tiles: model.tileLayout(wide, columnWidth, model.quickActions.count)
    readonly property var cards: model.profitLayout(wide, columnWidth)
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: activate()
    // The home page loads this screen into itself, outside any StackView: it never hears
    // onActivated there, so it starts once it is built.
    Component.onCompleted: if (!StackView.view) Qt.callLater(activate)
    function activate() {
        if (!started) {
            started = true
            model.start()
        }
        focusFirstTile()
    }
    // The first tile takes the keyboard focus: Enter opens the till.
    function focusFirstTile() {
        const tile = tileRepeater.count > 0 ? tileRepeater.itemAt(0) : null
        if (tile)
            tile.forceActiveFocus()
    }
    Keys.onEscapePressed: model.requestExit()
    Keys.onBackPressed: model.requestExit()
    Shortcut { sequence: "F5"; enabled: InputScope.active; onActivated: page.model.refresh() }
    Shortcut { sequence: "Ctrl+M"; enabled: InputScope.active; onActivated: drawer.open() }

    header: Column {
        ToolBar {
            width: parent.width
            implicitHeight: 72
            background: Rectangle {
                color: AppTheme.surface
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 12
                spacing: 12
                ToolButton {
                    objectName: "drawerButton"
                    icon.source: "qrc:/assets/icons/menu.svg"
                    icon.color: AppTheme.textMain
                    ToolTip.visible: hovered
                    ToolTip.text: "Menu (Ctrl+M)"
                    onClicked: drawer.open()
                }
                Rectangle {
                    implicitWidth: 42
                    implicitHeight: 42
                    radius: 21
                    color: Qt.rgba(AppTheme.tone("orange").r, AppTheme.tone("orange").g, AppTheme.tone("orange").b, AppTheme.dark ? 0.22 : 0.12)
                    Glyph { anchors.centerIn: parent; glyph: page.model.greetingIcon; size: 22; color: AppTheme.tone("orange") }
                }
                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Label {
                        text: page.model.greeting
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        color: AppTheme.textSecondary
                    }
                    Label {
                        objectName: "dashboardUserName"
                        text: page.model.userName
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        color: AppTheme.textMain
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                    }
                }
                ToolButton {
                    objectName: "bellButton"
                    visible: page.model.hasNotificationScreen
                    icon.source: "qrc:/assets/icons/bell.svg"
                    icon.color: AppTheme.textMain
                    ToolTip.visible: hovered
                    ToolTip.text: "Notifications"
                    onClicked: page.model.openNotifications()
                    Rectangle {
                        visible: page.model.unreadBadge.length > 0
                        anchors { right: parent.right; top: parent.top; rightMargin: 4; topMargin: 4 }
                        height: 18
                        width: Math.max(18, badgeText.implicitWidth + 8)
                        radius: 9
                        color: AppTheme.tone("red")
                        Label {
                            id: badgeText
                            anchors.centerIn: parent
                            text: page.model.unreadBadge
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 10
                            font.weight: Font.Bold
                            color: "white"
                        }
                    }
                }
                ToolButton {
                    objectName: "profileButton"
                    visible: page.model.hasProfileScreen
                    icon.source: "qrc:/assets/icons/person.svg"
                    icon.color: AppTheme.textMain
                    ToolTip.visible: hovered
                    ToolTip.text: "Profile"
                    onClicked: page.model.openProfile()
                }
            }
        }

        TabBar {
            id: tabs
            objectName: "dashboardTabs"
            width: parent.width
            background: Rectangle {
                color: AppTheme.surface
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
            }
            onCurrentIndexChanged: if (currentIndex === 1) summary.activate()
            TabButton { objectName: "overviewTab"; text: "Overview"; focusPolicy: Qt.NoFocus }
            TabButton { objectName: "salesSummaryTab"; text: "Sales Summary"; focusPolicy: Qt.NoFocus }
        }
    }
    Shortcut { sequence: "Ctrl+Tab"; enabled: InputScope.active; onActivated: tabs.currentIndex = 1 - tabs.currentIndex }

    DashboardDrawer {
        id: drawer
        width: Math.min(320, page.width * 0.85)
        height: page.height
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex
        Flickable {
            id: overview
            objectName: "dashboardOverview"
            contentWidth: width
            contentHeight: body.implicitHeight + 48
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar { }
            // Pulled down past the top and let go: refresh.
            onDragEnded: if (contentY < -72) page.model.refresh()

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 4
                width: 36
                height: 36
                running: page.model.refreshing
                visible: running
            }

            ColumnLayout {
                id: body
                x: (overview.width - page.columnWidth) / 2
                y: 24 + (page.model.refreshing ? 36 : 0)
                width: page.columnWidth
                spacing: 24

                // Sales and profit, or a progress indicator while they load.
                Item {
                    visible: page.model.loading
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    BusyIndicator { anchors.centerIn: parent; running: parent.visible }
                }
                Flickable {
                    visible: !page.model.loading
                    Layout.fillWidth: true
                    Layout.preferredHeight: page.cards.height
                    contentWidth: cardsRow.width
                    interactive: contentWidth > width
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Row {
                        id: cardsRow
                        spacing: page.cards.spacing
                        ProfitCard {
                            objectName: "totalSalesCard"
                            width: page.cards.cardWidth
                            height: page.cards.height
                            title: "Total Sales"
                            icon: "payment"
                            accent: AppTheme.tone("blue")
                            amount: page.model.totalSalesText
                        }
                        ProfitCard {
                            objectName: "netProfitCard"
                            width: page.cards.cardWidth
                            height: page.cards.height
                            title: "Net Profit"
                            icon: "trending"
                            accent: page.model.profitPositive ? AppTheme.tone("green") : AppTheme.tone("red")
                            amountColor: accent
                            amount: page.model.netProfitText
                            pill: page.model.marginText
                        }
                    }
                }

                SalesTrendChart { model: page.model; Layout.fillWidth: true }

                Label {
                    text: "Quick Access"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: AppTheme.textMain
                }
                Flickable {
                    id: actions
                    Layout.fillWidth: true
                    Layout.preferredHeight: page.wide ? tileFlow.implicitHeight : page.tiles.scrollerHeight
                    contentWidth: tileFlow.width
                    contentHeight: tileFlow.implicitHeight
                    interactive: !page.wide && contentWidth > width
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Flow {
                        id: tileFlow
                        spacing: page.tiles.spacing
                        // Narrow: one line as long as the tiles need.
                        width: page.wide ? actions.width : page.tiles.stripWidth
                        Repeater {
                            id: tileRepeater
                            model: page.model.quickActions
                            delegate: QuickActionTile {
                                tileWidth: page.tiles.tileWidth
                                tileHeight: page.tiles.tileHeight
                                onClicked: page.model.open(key)
                            }
                        }
                    }
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: page.wide ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 16
                    ProductPanel {
                        objectName: "topMoversPanel"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        title: "Top Movers (Qty)"
                        icon: "trending"
                        accent: AppTheme.tone("green")
                        emptyText: "No recent sales."
                        rows: page.model.topMovers
                    }
                    ProductPanel {
                        objectName: "deadStockPanel"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        title: "Dead Stock (>90 Days)"
                        icon: "hourglass"
                        accent: AppTheme.tone("red")
                        figureColor: AppTheme.tone("red")
                        emptyText: "No dead stock found."
                        rows: page.model.deadStock
                    }
                }
            }
        }
        SalesSummaryContent {
            id: summary
            objectName: "salesSummary"
        }
    }
}
