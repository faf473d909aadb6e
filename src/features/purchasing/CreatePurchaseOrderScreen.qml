import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A new purchase order. Keyboard: the supplier first; in the product search type and pick with
// the arrows and Enter, Enter in "Price" goes to "Qty", Enter in "Qty" adds the line; Ctrl+Enter
// creates the order; Escape goes back.
Page {
    id: page
    objectName: "CreatePurchaseOrderScreen"
    readonly property CreatePurchaseOrderModel model: CreatePurchaseOrderModel { }
    property bool started: false
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: {
        if (!started) {
            started = true
            model.start()
            if (ready)
                formShown = true // nothing to wait for
        }
        supplier.forceActiveFocus()
    }
    // The form waits for the first load and then stays: the rest of the catalogue loading
    // behind it must not hide what the user is typing. The keys start at the supplier.
    readonly property bool ready: !model.loading
    property bool formShown: false
    onReadyChanged: {
        if (ready && !formShown) {
            formShown = true
            if (StackView.status === StackView.Active)
                Qt.callLater(() => supplier.forceActiveFocus())
        }
    }
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequences: ["Ctrl+Return", "Ctrl+Enter"]; enabled: InputScope.active; onActivated: page.model.submit() }
    Connections {
        target: page.model
        function onProductPicked() { price.forceActiveFocus(); price.selectAll() }
    }
    function addLine() {
        if (page.model.addLine())
            search.forceActiveFocus()
    }

    header: PageHeader {
        title: "New Purchase Order"
        showBack: true
        onBackClicked: App.navigator.pop()
    }

    BusyIndicator { anchors.centerIn: parent; running: !page.formShown; visible: running }

    ColumnLayout {
        anchors.fill: parent
        visible: page.formShown
        spacing: 0

        Rectangle {
            id: panel
            Layout.fillWidth: true
            implicitHeight: entry.implicitHeight + 32
            color: AppTheme.surface
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
            ColumnLayout {
                id: entry
                readonly property bool wide: page.model.wideFor(panel.width)
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                ComboBox {
                    id: supplier
                    objectName: "supplierCombo"
                    Layout.fillWidth: true
                    model: page.model.suppliers
                    textRole: "optionLabel"
                    currentIndex: page.model.supplierIndex
                    displayText: currentIndex < 0 ? "Select Supplier *" : currentText
                    onActivated: (index) => page.model.selectSupplier(index)
                    KeyNavigation.tab: search
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: entry.wide ? 4 : 3
                    columnSpacing: 12
                    rowSpacing: 12
                    SearchableDropdown {
                        id: search
                        objectName: "productSearch"
                        Layout.columnSpan: entry.wide ? 1 : 3
                        Layout.fillWidth: true
                        Layout.preferredWidth: 4
                        model: page.model.productOptions
                        labelText: "Search Product"
                        hintText: "Name or SKU"
                        showClearButton: true
                        maxOverlayHeight: 400
                        KeyNavigation.tab: price
                    }
                    TextField {
                        id: price
                        objectName: "priceField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        placeholderText: "Price"
                        leftPadding: 30
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: page.model.priceText
                        onTextEdited: page.model.priceText = text
                        onAccepted: qty.forceActiveFocus()
                        Text { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "₹"; color: AppTheme.textSecondary; font: AppTheme.bodyLarge }
                    }
                    TextField {
                        id: qty
                        objectName: "qtyField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        placeholderText: "Qty"
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: page.model.qtyText
                        onTextEdited: page.model.qtyText = text
                        onAccepted: page.addLine()
                        onActiveFocusChanged: if (activeFocus) selectAll()
                    }
                    Button {
                        objectName: "addLineButton"
                        Layout.preferredWidth: 56
                        Layout.preferredHeight: 56
                        highlighted: true
                        icon.source: "qrc:/assets/icons/add.svg"
                        ToolTip.visible: hovered
                        ToolTip.text: "Add line (Enter in Qty)"
                        onClicked: page.addLine()
                    }
                }
                Text {
                    visible: page.model.catalogueLoading
                    text: "Loading the rest of the catalogue… " + page.model.productOptions.totalCount + " products so far"
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyStateWidget {
                anchors.centerIn: parent
                visible: lines.count === 0
                icon: "qrc:/assets/icons/cart.svg"
                message: "Add items above"
            }
            ListView {
                id: lines
                objectName: "lineList"
                readonly property bool wide: page.model.wideFor(width)
                anchors.fill: parent
                anchors.margins: 16
                clip: true
                spacing: 12
                model: page.model.lines
                ScrollBar.vertical: ScrollBar { }
                delegate: PurchaseOrderLineCard {
                    width: ListView.view.width
                    wide: lines.wide
                    onPriceEdited: (text) => page.model.setLinePrice(index, text)
                    onQuantityEdited: (text) => page.model.setLineQuantity(index, text)
                    onRemoveRequested: page.model.removeLine(index)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 76
            color: AppTheme.surface
            Rectangle { width: parent.width; height: 1; color: AppTheme.divider }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { objectName: "itemsText"; text: page.model.itemsText; color: AppTheme.textSecondary; font: AppTheme.bodyMedium }
                    Text { objectName: "totalText"; text: page.model.totalText; color: AppTheme.textMain; font.family: AppTheme.fontFamily; font.pixelSize: 20; font.bold: true }
                }
                BusyIndicator { visible: page.model.submitting; running: visible; Layout.preferredWidth: 36; Layout.preferredHeight: 36 }
                Button {
                    objectName: "createOrderButton"
                    visible: !page.model.submitting
                    text: "Create Order"
                    icon.source: "qrc:/assets/icons/check.svg"
                    highlighted: true
                    enabled: page.model.canSubmit
                    ToolTip.visible: hovered
                    ToolTip.text: "Create the order (Ctrl+Enter)"
                    onClicked: page.model.submit()
                }
            }
        }
    }
}
