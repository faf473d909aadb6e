import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The owner's catalogue. Keyboard: typing searches, Down goes to the cards (arrows move, Enter
// opens), Ctrl+N adds, Ctrl+F searches, Escape goes back. A barcode scan opens its product.
// Labels: Space chooses the highlighted card, Shift+Space its whole category, Ctrl+A every card
// shown, Ctrl+P prints the chosen ones' labels, Escape ends choosing.
Page {
    id: page
    objectName: "ProductListScreen"
    readonly property ProductListScreenModel model: ProductListScreenModel { }
    readonly property CatalogueTransferModel transfer: CatalogueTransferModel { }
    property bool started: false
    property bool programmaticScroll: false
    property int highlighted: -1
    background: Rectangle { color: AppTheme.pageBackground }

    function begin() {
        search.forceActiveFocus()
        if (!started) {
            started = true
            model.start()
        }
    }
    StackView.onActivated: begin()
    InputScope.acceptsScans: true
    InputScope.onScanned: code => page.model.openByCode(code)
    Keys.onEscapePressed: {
        if (page.model.selecting)
            page.model.selecting = false
        else
            App.navigator.pop()
    }
    Shortcut { sequence: "Ctrl+N"; enabled: InputScope.active; onActivated: page.model.addProduct() }
    Shortcut { sequence: "Ctrl+F"; enabled: InputScope.active; onActivated: search.forceActiveFocus() }
    Shortcut { sequence: "Ctrl+E"; enabled: InputScope.active && !page.transfer.busy; onActivated: page.transfer.exportCatalogue() }
    Shortcut { sequence: "Ctrl+I"; enabled: InputScope.active && !page.transfer.busy; onActivated: page.transfer.chooseImportFile() }
    Shortcut { sequence: "Ctrl+P"; enabled: InputScope.active; onActivated: page.model.printLabels() }
    Shortcut { sequence: "Ctrl+L"; enabled: InputScope.active; onActivated: page.model.selecting = !page.model.selecting }
    // In the search field Ctrl+A keeps selecting its text.
    Shortcut {
        sequence: "Ctrl+A"
        enabled: InputScope.active && page.model.selecting && !search.activeFocus
        onActivated: page.model.selectAllShown()
    }

    function scrollToCategory(name: string) {
        const to = model.offsetOf(name)
        if (to < 0)
            return
        model.selectCategory(name)
        programmaticScroll = true
        scroll.from = grid.contentY
        scroll.to = Math.min(to + grid.originY, Math.max(grid.originY, grid.contentHeight + grid.originY - grid.height))
        scroll.restart()
    }
    function moveHighlight(delta: int) {
        const n = model.cardCount
        if (n === 0)
            return
        highlighted = Math.max(0, Math.min(n - 1, (highlighted < 0 ? 0 : highlighted + delta)))
        const row = model.rows.rowOfCard(highlighted)
        if (row >= 0)
            grid.positionViewAtIndex(row, ListView.Contain)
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
        title: "Products"
        showBack: true
        onBackClicked: App.navigator.pop()
        ToolButton {
            objectName: "importCatalogueButton"
            enabled: !page.transfer.busy
            icon.source: "qrc:/assets/icons/upload.svg"
            icon.color: AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Import products from a CSV file (Ctrl+I)"
            onClicked: page.transfer.chooseImportFile()
        }
        ToolButton {
            objectName: "exportCatalogueButton"
            enabled: !page.transfer.busy
            icon.source: "qrc:/assets/icons/document.svg"
            icon.color: AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Export the catalogue as CSV (Ctrl+E)"
            onClicked: page.transfer.exportCatalogue()
        }
        ToolButton {
            objectName: "labelsButton"
            icon.source: "qrc:/assets/icons/barcode.svg"
            icon.color: page.model.selecting ? AppTheme.primary : AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Choose products for shelf labels (Ctrl+L)"
            onClicked: page.model.selecting = !page.model.selecting
        }
        ToolButton {
            objectName: "addProductButton"
            icon.source: "qrc:/assets/icons/add.svg"
            icon.color: AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Add a product (Ctrl+N)"
            onClicked: page.model.addProduct()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: page.model.loading
        visible: running
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !page.model.loading
        spacing: 0
        TextField {
            id: search
            objectName: "productSearchField"
            Layout.fillWidth: true
            Layout.leftMargin: 16; Layout.rightMargin: 16; Layout.topMargin: 12
            placeholderText: "Search products..."
            leftPadding: 40
            rightPadding: clear.visible ? 44 : 12
            text: page.model.searchText
            onTextEdited: page.model.searchText = text
            onAccepted: page.model.openByCode(text)
            Keys.onDownPressed: { page.moveHighlight(0); grid.forceActiveFocus() }
            KeyNavigation.tab: grid
            Image {
                anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/assets/icons/search.svg"; width: 20; height: 20; sourceSize: Qt.size(40, 40); opacity: 0.6
            }
            ToolButton {
                id: clear
                anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                visible: search.text.length > 0
                icon.source: "qrc:/assets/icons/close.svg"
                icon.color: AppTheme.textSecondary
                onClicked: { page.model.searchText = ""; search.forceActiveFocus() }
            }
        }
        // Choosing products for labels: how many, whole categories, and printing.
        Rectangle {
            objectName: "labelSelectionBar"
            Layout.fillWidth: true
            Layout.leftMargin: 16; Layout.rightMargin: 16; Layout.topMargin: 8
            visible: page.model.selecting
            implicitHeight: bar.implicitHeight + 12
            radius: 8
            color: AppTheme.helpBoxBackground
            // Wraps onto a second line in a narrow window rather than overlapping.
            Flow {
                id: bar
                x: 12; y: 6
                width: parent.width - 16
                spacing: 4
                Label {
                    objectName: "labelSelectionCount"
                    height: 48
                    width: Math.min(implicitWidth + 12, bar.width)
                    verticalAlignment: Text.AlignVCenter
                    text: page.model.selectedCount === 0 ? "Choose products: click cards, or Space"
                          : page.model.selectedCount === 1 ? "1 product chosen"
                          : page.model.selectedCount + " products chosen"
                    elide: Text.ElideRight
                    color: AppTheme.textMain
                    font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                }
                Button {
                    objectName: "selectCategoryButton"
                    flat: true
                    visible: page.model.choosableCategory !== ""
                    text: "All of " + page.model.choosableCategory
                    ToolTip.visible: hovered
                    ToolTip.text: "Every product of the category, or none again (Shift+Space on a card)"
                    onClicked: page.model.toggleCategory(page.model.choosableCategory)
                }
                Button {
                    objectName: "selectAllShownButton"
                    flat: true
                    text: "All shown"
                    ToolTip.visible: hovered
                    ToolTip.text: "Every product the search shows (Ctrl+A)"
                    onClicked: page.model.selectAllShown()
                }
                Button {
                    flat: true
                    text: "Clear"
                    enabled: page.model.selectedCount > 0
                    onClicked: page.model.clearSelection()
                }
                Button {
                    objectName: "printLabelsButton"
                    highlighted: true
                    enabled: page.model.selectedCount > 0
                    text: "Print Labels"
                    icon.source: "qrc:/assets/icons/print.svg"
                    ToolTip.visible: hovered
                    ToolTip.text: "Labels of the chosen products (Ctrl+P)"
                    onClicked: page.model.printLabels()
                }
                ToolButton {
                    icon.source: "qrc:/assets/icons/close.svg"
                    icon.color: AppTheme.textSecondary
                    ToolTip.visible: hovered
                    ToolTip.text: "Stop choosing (Escape)"
                    onClicked: page.model.selecting = false
                }
            }
        }
        CatalogueTransferBar {
            Layout.fillWidth: true
            Layout.leftMargin: 16; Layout.rightMargin: 16; Layout.topMargin: 8
            model: page.transfer
        }
        ListView {
            id: strip
            objectName: "categoryShortcuts"
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            visible: page.model.cardCount > 0
            orientation: ListView.Horizontal
            leftMargin: 16; rightMargin: 16
            spacing: 12
            clip: true
            model: page.model.shortcuts
            delegate: Item {
                id: shortcut
                required property string name
                required property string imageUrl
                required property bool selected
                width: 76
                height: 120
                // The picture is square; a ring in the page's colour rounds it off.
                Item {
                    id: ring
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
                    width: 64; height: 64
                    Rectangle {
                        anchors.centerIn: parent
                        width: 56; height: 56; radius: 28
                        color: AppTheme.dark ? "#1E2733" : "#E3EAF2"
                    }
                    Image {
                        id: thumb
                        anchors.centerIn: parent
                        width: 56; height: 56
                        source: shortcut.imageUrl
                        fillMode: Image.PreserveAspectCrop
                        sourceSize: Qt.size(112, 112)
                        asynchronous: true
                        visible: status === Image.Ready
                    }
                    Image {
                        anchors.centerIn: parent
                        width: 24; height: 24
                        visible: thumb.status !== Image.Ready
                        source: "qrc:/assets/icons/category.svg"
                        sourceSize: Qt.size(48, 48)
                        opacity: 0.6
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 80; height: 80; radius: 40
                        color: "transparent"
                        border.width: 12
                        border.color: AppTheme.pageBackground
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 32
                        color: "transparent"
                        border.width: 3
                        border.color: shortcut.selected ? AppTheme.primary : "transparent"
                        Behavior on border.color { ColorAnimation { duration: 300 } }
                    }
                }
                Text {
                    anchors.top: ring.bottom; anchors.topMargin: 6
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: shortcut.name
                    elide: Text.ElideRight
                    color: shortcut.selected ? AppTheme.primary : AppTheme.textMain
                    font.family: AppTheme.fontFamily; font.pixelSize: 12
                    font.bold: shortcut.selected
                }
                TapHandler { onTapped: page.scrollToCategory(shortcut.name) }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Text {
                anchors.centerIn: parent
                visible: page.model.cardCount === 0
                text: "No products found"
                color: AppTheme.textSecondary
                font: AppTheme.bodyLarge
            }
            ListView {
                id: grid
                objectName: "productGrid"
                anchors.fill: parent
                visible: page.model.cardCount > 0
                clip: true
                model: page.model.rows
                cacheBuffer: 600
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                ScrollBar.vertical: ScrollBar { }
                Binding { target: page.model; property: "width"; value: grid.width }
                onContentYChanged: page.model.scrolled(contentY - originY, contentHeight - height, page.programmaticScroll)
                Keys.onLeftPressed: page.moveHighlight(-1)
                Keys.onRightPressed: page.moveHighlight(1)
                Keys.onDownPressed: page.moveHighlight(page.model.rows.columns)
                Keys.onUpPressed: {
                    if (page.highlighted < page.model.rows.columns)
                        search.forceActiveFocus()
                    else
                        page.moveHighlight(-page.model.rows.columns)
                }
                Keys.onSpacePressed: event => {
                    if (event.modifiers & Qt.ShiftModifier)
                        page.model.toggleCategoryOf(page.highlighted)
                    else
                        page.model.toggleCard(page.highlighted)
                }
                Keys.onReturnPressed: page.model.openCard(page.highlighted)
                Keys.onEnterPressed: page.model.openCard(page.highlighted)
                delegate: Item {
                    id: row
                    required property int kind
                    required property var cards
                    required property real rowHeight
                    width: grid.width
                    height: rowHeight
                    Row {
                        visible: row.kind === SectionRowsModel.CardsRow
                        x: 16
                        spacing: 10
                        Repeater {
                            model: row.kind === SectionRowsModel.CardsRow ? row.cards : []
                            ProductCard {
                                required property var modelData
                                card: modelData
                                width: page.model.rows.cardWidth
                                height: page.model.rows.cardHeight
                                current: grid.activeFocus && modelData.number === page.highlighted
                                selecting: page.model.selecting
                                onTapped: page.model.selecting ? page.model.toggleCard(modelData.number)
                                                               : page.model.openCard(modelData.number)
                                onToggled: page.model.toggleCard(modelData.number)
                            }
                        }
                    }
                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 4
                        height: 40
                        visible: row.kind === SectionRowsModel.TailRow && page.model.loadingMore
                        running: visible
                    }
                }
            }
        }
    }
}
