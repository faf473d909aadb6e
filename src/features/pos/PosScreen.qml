import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// The till: products by category on one side, the cart on the other (or in a sheet below on
// narrow windows). Keyboard: F2 search, arrows pick a card, Enter adds it, Tab to the cart
// (arrows pick a line, +/− quantity, Delete removes), F4 checkout, F9 opens the cash drawer,
// Escape leaves.
Page {
    id: page
    objectName: "PosScreen"
    readonly property PosScreenModel model: PosScreenModel { }
    readonly property bool wide: model.isWide(width)
    property bool started: false
    property int highlighted: 0 // the card Enter adds, as a row of the product grid
    property bool programmaticScroll: false
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: {
        search.forceActiveFocus()
        if (!started) {
            started = true
            model.start()
        }
    }
    InputScope.acceptsScans: true
    InputScope.onScanned: code => page.model.onScanned(code)
    // While a sale is sent, keys and scans wait: nothing may change the cart being booked.
    InputScope.busy: model.busy

    Shortcut { sequence: "F2"; enabled: InputScope.active; onActivated: search.forceActiveFocus() }
    Shortcut { sequence: "F4"; enabled: InputScope.active; onActivated: page.model.checkout() }
    Shortcut { sequence: "F8"; enabled: InputScope.active; onActivated: page.model.heldOrders() }
    Shortcut { sequence: "F7"; enabled: InputScope.active; onActivated: App.navigator.push("ShiftScreen") }
    Shortcut { sequence: "F9"; enabled: InputScope.active; onActivated: page.model.openDrawer() }
    Keys.onEscapePressed: model.requestExit()
    Keys.onBackPressed: model.requestExit()

    Connections {
        target: page.model.grid
        function onCountChanged() { page.highlighted = Math.min(page.highlighted, Math.max(0, page.model.grid.count - 1)) }
        function onModelReset() { page.highlighted = 0 }
    }

    function addCard(gridRow: int, picture: Item) {
        if (!model.addToCart(gridRow))
            return
        model.selectedLine = model.cart.lineCount - 1
        if (wide && picture && cartPanel.visible)
            flyToCart(picture)
    }
    function flyToCart(picture: Item) {
        const from = picture.mapToItem(page, 0, 0)
        const to = cartPanel.mapToItem(page, 0, 0)
        flight.createObject(page, { source: picture.source, fromX: from.x, fromY: from.y, toX: to.x, toY: to.y })
    }
    function moveHighlight(delta: int) {
        const n = model.grid.count
        if (n === 0)
            return
        highlighted = Math.max(0, Math.min(n - 1, highlighted + delta))
        const row = model.rows.rowOfCard(highlighted)
        if (row >= 0)
            grid.positionViewAtIndex(row, ListView.Contain)
    }
    function scrollToCategory(name: string) {
        const row = model.rows.rowOfCategory(name)
        if (row < 0)
            return
        model.controller.setSelectedCategory(name)
        programmaticScroll = true
        const from = grid.contentY
        grid.positionViewAtIndex(row, ListView.Beginning)
        const to = grid.contentY
        grid.contentY = from
        scroll.from = from
        scroll.to = to
        scroll.restart()
    }

    NumberAnimation {
        id: scroll
        target: grid
        property: "contentY"
        duration: 600
        easing.type: Easing.InOutQuad
        onStopped: page.programmaticScroll = false
    }

    header: PageHeader {
        visible: !page.wide
        showBack: true
        onBackClicked: page.model.requestExit()
        title: ""
        ToolButton {
            icon.source: "qrc:/assets/icons/pause.svg"
            icon.color: AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Hold Orders\nF8"
            onClicked: page.model.heldOrders()
        }
        ToolButton {
            visible: page.model.drawerAvailable
            icon.source: "qrc:/assets/icons/cash.svg"
            icon.color: AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Open Drawer (no sale)\nF9"
            onClicked: page.model.openDrawer()
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 6
            spacing: 0

            // Header of the wide layout; its search field moves into the title bar when narrow.
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 8
                spacing: 6
                ToolButton {
                    objectName: "posBackButton"
                    visible: page.wide
                    icon.source: "qrc:/assets/icons/arrow_back.svg"
                    icon.color: AppTheme.textMain
                    ToolTip.visible: hovered
                    ToolTip.text: "Back"
                    onClicked: page.model.close()
                }
                TextField {
                    id: search
                    objectName: "posSearch"
                    Layout.fillWidth: true
                    placeholderText: page.wide ? "Search products or scan barcode..." : "Search..."
                    leftPadding: 36
                    selectByMouse: true
                    KeyNavigation.tab: cartPanel.visible ? cartPanel.lines : sheet
                    onTextChanged: {
                        page.model.controller.setSearchQuery(text)
                        page.highlighted = 0
                    }
                    Keys.onDownPressed: page.moveHighlight(1)
                    Keys.onUpPressed: page.moveHighlight(-1)
                    Keys.onReturnPressed: page.addCard(page.highlighted, null)
                    Keys.onEnterPressed: page.addCard(page.highlighted, null)
                    Keys.onEscapePressed: text.length ? text = "" : page.model.requestExit()
                    ToolTip.visible: hovered
                    ToolTip.text: "Search (F2) · ↑↓ pick · Enter adds · F4 checkout"
                    Image {
                        source: "qrc:/assets/icons/search.svg"
                        width: 18; height: 18
                        anchors.left: parent.left; anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: 0.6
                    }
                }
                TextField {
                    id: codeField
                    objectName: "posCodeField"
                    visible: false
                    Layout.preferredWidth: 160
                    placeholderText: "Code"
                    onAccepted: {
                        if (page.model.addByCode(text))
                            text = ""
                    }
                    Keys.onEscapePressed: { visible = false; search.forceActiveFocus() }
                }
                ToolButton {
                    objectName: "shiftButton"
                    icon.source: "qrc:/assets/icons/cash.svg"
                    icon.color: AppTheme.textMain
                    focusPolicy: Qt.NoFocus
                    ToolTip.visible: hovered
                    ToolTip.text: "Shift: cash in and out, day-end close (F7)"
                    onClicked: App.navigator.push("ShiftScreen")
                }
                ToolButton {
                    objectName: "scanButton"
                    icon.source: "qrc:/assets/icons/barcode.svg"
                    icon.color: AppTheme.textMain
                    ToolTip.visible: hovered
                    ToolTip.text: "Scan Barcode"
                    onClicked: { codeField.visible = true; codeField.forceActiveFocus() }
                }
                ToolButton {
                    visible: page.wide
                    icon.source: "qrc:/assets/icons/pause.svg"
                    icon.color: AppTheme.textMain
                    ToolTip.visible: hovered
                    ToolTip.text: "Hold Orders\nF8"
                    onClicked: page.model.heldOrders()
                }
                ToolButton {
                    objectName: "openDrawerButton"
                    visible: page.wide && page.model.drawerAvailable
                    icon.source: "qrc:/assets/icons/cash.svg"
                    icon.color: AppTheme.textMain
                    ToolTip.visible: hovered
                    ToolTip.text: "Open Drawer (no sale)\nF9"
                    onClicked: page.model.openDrawer()
                }
                ToolButton {
                    visible: page.wide && page.model.customersAvailable
                    icon.source: "qrc:/assets/icons/people.svg"
                    icon.color: AppTheme.textMain
                    ToolTip.visible: hovered
                    ToolTip.text: "Customers"
                    onClicked: page.model.openCustomers()
                }
            }

            PosCategoryBar {
                Layout.fillWidth: true
                strip: page.model.categories
                onPicked: name => page.scrollToCategory(name)
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ListView {
                    id: grid
                    objectName: "posGrid"
                    anchors.fill: parent
                    clip: true
                    visible: page.model.grid.count > 0
                    model: page.model.rows
                    cacheBuffer: 400
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { }
                    Binding { target: page.model.rows; property: "width"; value: grid.width }
                    onContentYChanged: {
                        if (page.programmaticScroll)
                            return
                        const row = grid.indexAt(10, grid.contentY + 50)
                        const category = page.model.rows.categoryOfRow(row)
                        if (category.length && category !== page.model.controller.selectedCategory)
                            page.model.controller.setSelectedCategory(category)
                    }
                    delegate: Item {
                        id: row
                        required property int kind
                        required property string category
                        required property var cards
                        required property real rowHeight
                        width: grid.width
                        height: rowHeight
                        Text {
                            visible: row.kind === SectionRowsModel.TitleRow
                            anchors.left: parent.left; anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.category
                            font.pixelSize: 16; font.bold: true; font.family: AppTheme.fontFamily
                            color: AppTheme.primary
                        }
                        Row {
                            visible: row.kind === SectionRowsModel.CardsRow
                            x: 8
                            spacing: 6
                            Repeater {
                                model: row.kind === SectionRowsModel.CardsRow ? row.cards : []
                                PosProductCard {
                                    required property var modelData
                                    card: modelData
                                    width: page.model.rows.cardWidth
                                    height: page.model.rows.cardHeight
                                    current: modelData.gridRow === page.highlighted
                                    onTapped: picture => page.addCard(modelData.gridRow, picture)
                                }
                            }
                        }
                    }
                }
                Text {
                    anchors.centerIn: parent
                    visible: page.model.grid.count === 0
                    text: page.model.products && page.model.products.isLoading ? "" : "No products"
                    color: AppTheme.textSecondary
                    font: AppTheme.bodyLarge
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    running: page.model.grid.count === 0 && page.model.products !== null && page.model.products.isLoading
                    visible: running
                }
            }
        }

        Rectangle { visible: page.wide; Layout.fillHeight: true; width: 1; color: AppTheme.divider }

        PosCartPanel {
            id: cartPanel
            objectName: "posCartPanel"
            visible: page.wide
            Layout.fillHeight: true
            Layout.fillWidth: true
            Layout.preferredWidth: 4
            model: page.model
            searchField: search
        }
    }

    PosMobileCartSheet {
        id: sheet
        visible: !page.wide
        model: page.model
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        areaHeight: page.height
    }

    // A sale is being recorded: nothing else can be pressed meanwhile.
    Rectangle {
        objectName: "posBusy"
        anchors.fill: parent
        visible: page.model.busy
        color: "#66000000"
        MouseArea { anchors.fill: parent; hoverEnabled: true }
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
    }

    Component {
        id: flight
        Item {
            id: flying
            property alias source: picture.source
            property real fromX
            property real fromY
            property real toX
            property real toY
            property real progress: 0
            property real shrink: 0
            width: 100; height: 100
            x: fromX + (toX - fromX) * progress
            y: fromY + (toY - fromY) * progress
            scale: 1 - 0.9 * shrink
            opacity: 1 - 0.5 * shrink
            transformOrigin: Item.TopLeft
            z: 100
            Rectangle { anchors.fill: parent; radius: 12; color: AppTheme.divider; clip: true
                Image { id: picture; anchors.fill: parent; fillMode: Image.PreserveAspectCrop } }
            ParallelAnimation {
                running: true
                NumberAnimation { target: flying; property: "progress"; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { target: flying; property: "shrink"; to: 1; duration: 600; easing.type: Easing.InQuad }
                onFinished: flying.destroy()
            }
        }
    }
}
