import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Add or edit a product. Keyboard: the name is focused first, Enter moves to the next field,
// Ctrl+S saves, Escape goes back; a barcode scan fills "SKU / Barcode".
Page {
    id: page
    objectName: "AddProductScreen"
    property var product: ({})
    property string sku: ""
    readonly property AddProductScreenModel model: AddProductScreenModel { product: page.product; initialSku: page.sku }
    readonly property bool wide: model.isWide(width)
    readonly property bool compact: model.isCompact(width)
    readonly property var texts: model.texts
    readonly property var errors: model.errors
    background: Rectangle { color: AppTheme.pageBackground }

    function begin() {
        nameField.input.forceActiveFocus()
        model.start()
    }
    StackView.onActivated: begin()
    InputScope.acceptsScans: true
    InputScope.onScanned: code => page.model.onScanned(code)
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "Ctrl+S"; enabled: InputScope.active; onActivated: page.model.save() }

    header: PageHeader {
        title: page.model.title
        showBack: true
        onBackClicked: App.navigator.pop()
    }

    Flickable {
        id: flick
        objectName: "productEditorFlick"
        anchors.fill: parent
        contentHeight: form.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { }

        GridLayout {
            id: form
            x: page.model.sideMargin(page.width)
            y: 24
            width: Math.min(1100, page.width - 2 * x)
            columns: page.wide ? 2 : 1
            columnSpacing: 32
            rowSpacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 4
                Layout.alignment: Qt.AlignTop
                spacing: 16
                // Picture area: the new picture, the current one, or the invitation to add one.
                Rectangle {
                    objectName: "pictureArea"
                    Layout.fillWidth: true
                    Layout.preferredHeight: page.wide ? 320 : 200
                    radius: 16
                    color: AppTheme.surface
                    border.color: pictureFocus.activeFocus ? AppTheme.primary : AppTheme.divider
                    border.width: pictureFocus.activeFocus ? 2 : 1
                    clip: true
                    Image {
                        id: picture
                        anchors.fill: parent
                        anchors.margins: 1
                        source: page.model.imageSource
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: source != "" && status === Image.Ready
                    }
                    Column {
                        anchors.centerIn: parent
                        visible: !picture.visible
                        spacing: 6
                        Image { anchors.horizontalCenter: parent.horizontalCenter; width: 40; height: 40; sourceSize: Qt.size(80, 80)
                                source: "qrc:/assets/icons/upload.svg" }
                        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Upload Image"; color: AppTheme.textMain
                               font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold }
                        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "PNG, JPG up to 5MB"; color: AppTheme.textSecondary
                               font.family: AppTheme.fontFamily; font.pixelSize: 12 }
                    }
                    RoundButton {
                        visible: picture.visible
                        anchors.top: parent.top; anchors.right: parent.right; anchors.margins: 8
                        icon.source: "qrc:/assets/icons/edit.svg"
                        onClicked: page.model.pickImage()
                    }
                    TapHandler { onTapped: page.model.pickImage() }
                    Item {
                        id: pictureFocus
                        objectName: "pictureButton"
                        activeFocusOnTab: true
                        Keys.onReturnPressed: page.model.pickImage()
                        Keys.onEnterPressed: page.model.pickImage()
                        Keys.onSpacePressed: page.model.pickImage()
                    }
                }
                EditorSection {
                    title: "Basic Details"
                    compact: page.compact
                    ProductField {
                        id: nameField
                        objectName: "nameField"
                        Layout.fillWidth: true
                        label: "Product Name"
                        hint: "e.g. Wireless Headphones"
                        text: page.texts.name
                        error: page.errors.name || ""
                        onEdited: t => page.model.setText("name", t)
                    }
                    ProductField {
                        objectName: "descriptionField"
                        Layout.fillWidth: true
                        label: "Description"
                        hint: "Detailed product description..."
                        multiline: true
                        text: page.texts.description
                        onEdited: t => page.model.setText("description", t)
                    }
                    ProductField {
                        objectName: "codeField"
                        Layout.fillWidth: true
                        label: "Product Code"
                        hint: "Enter number only"
                        prefix: "P-"
                        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                        inputHints: Qt.ImhDigitsOnly
                        busy: page.model.loadingCode
                        helper: page.model.codeHelper
                        text: page.texts.code
                        error: page.errors.code || ""
                        onEdited: t => page.model.setText("code", t)
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label { text: "Category"; font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppTheme.textMain }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 48
                            visible: page.model.loadingCategories || page.model.categoryNames.length === 0
                            radius: 8
                            color: AppTheme.helpBoxBackground
                            RowLayout {
                                anchors.fill: parent; anchors.margins: 12; spacing: 8
                                BusyIndicator { visible: page.model.loadingCategories; running: visible; Layout.preferredWidth: 24; Layout.preferredHeight: 24 }
                                Label {
                                    Layout.fillWidth: true
                                    text: page.model.loadingCategories ? "Loading categories..." : "No categories available. Add one to continue."
                                    color: AppTheme.textSecondary
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                        CategoryPicker {
                            id: categoryPicker
                            objectName: "category"
                            Layout.fillWidth: true
                            visible: !page.model.loadingCategories && page.model.categoryNames.length > 0
                            editor: page.model
                            errorText: page.model.categoryError
                            onAccepted: nextItemInFocusChain(true).forceActiveFocus()
                        }
                        Label {
                            visible: page.model.categoryError !== "" && !categoryPicker.visible
                            text: page.model.categoryError
                            color: AppTheme.error
                            font.family: AppTheme.fontFamily; font.pixelSize: 12
                        }
                        Button {
                            objectName: "addCategoryButton"
                            visible: !page.model.loadingCategories
                            text: "Add New Category"
                            icon.source: "qrc:/assets/icons/add.svg"
                            flat: true
                            onClicked: page.model.addCategory()
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 6
                Layout.alignment: Qt.AlignTop
                spacing: 16
                EditorSection {
                    title: "Pricing & Inventory"
                    compact: page.compact
                    GridLayout {
                        Layout.fillWidth: true
                        columns: page.compact ? 1 : 2
                        columnSpacing: 16
                        rowSpacing: 14
                        ProductField {
                            objectName: "priceField"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            label: "Selling Price"
                            prefix: "₹"
                            inputHints: Qt.ImhFormattedNumbersOnly
                            text: page.texts.price
                            error: page.errors.price || ""
                            onEdited: t => page.model.setText("price", t)
                        }
                        ProductField {
                            objectName: "costPriceField"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            label: "Cost Price"
                            prefix: "₹"
                            inputHints: Qt.ImhFormattedNumbersOnly
                            text: page.texts.costPrice
                            error: page.errors.costPrice || ""
                            onEdited: t => page.model.setText("costPrice", t)
                        }
                        ProductField {
                            objectName: "taxRateField"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            label: "Tax Rate (%)"
                            suffix: "%"
                            inputHints: Qt.ImhFormattedNumbersOnly
                            text: page.texts.taxRate
                            error: page.errors.taxRate || ""
                            onEdited: t => page.model.setText("taxRate", t)
                        }
                        ProductField {
                            objectName: "hsnField"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            label: "HSN/SAC Code"
                            hint: "4, 6 or 8 digits"
                            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,8}/ }
                            inputHints: Qt.ImhDigitsOnly
                            text: page.texts.hsnCode
                            error: page.errors.hsnCode || ""
                            onEdited: t => page.model.setText("hsnCode", t)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: 4
                            Label { text: "Unit Type"; font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppTheme.textMain }
                            ComboBox {
                                id: unit
                                objectName: "unitField"
                                Layout.fillWidth: true
                                model: page.model.units
                                displayText: currentIndex < 0 ? "Select unit" : currentText
                                currentIndex: page.model.units.indexOf(page.model.unitType)
                                onActivated: index => page.model.unitType = page.model.units[index]
                                Keys.onReturnPressed: event => { if (!popup.visible) nextItemInFocusChain(true).forceActiveFocus(); else event.accepted = false }
                            }
                            Label { visible: text !== ""; text: page.errors.unit || ""; color: AppTheme.error; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: page.compact ? 1 : 2
                        columnSpacing: 16
                        rowSpacing: 14
                        ProductField {
                            id: skuField
                            objectName: "skuField"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            label: "SKU / Barcode"
                            text: page.texts.sku
                            error: page.errors.sku || ""
                            onEdited: t => page.model.setText("sku", t)
                        }
                        ProductField {
                            objectName: "stockField"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            label: "Stock Quantity"
                            enabled: page.model.trackStock
                            opacity: enabled ? 1 : 0.5
                            inputHints: Qt.ImhDigitsOnly
                            text: page.texts.stock
                            error: page.errors.stock || ""
                            onEdited: t => page.model.setText("stock", t)
                        }
                    }
                }
                EditorSection {
                    title: "Settings"
                    compact: page.compact
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            // Filling, so the column widens and the switch sits at the end of the row.
                            Label { Layout.fillWidth: true; text: "Track Stock"; font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold; color: AppTheme.textMain }
                            Label { Layout.fillWidth: true; elide: Text.ElideRight; text: "Enable stock management for this product"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
                        }
                        Switch {
                            objectName: "trackStockSwitch"
                            checked: page.model.trackStock
                            onToggled: page.model.trackStock = checked
                        }
                    }
                    ProductField {
                        objectName: "alertField"
                        visible: page.model.trackStock
                        Layout.fillWidth: true
                        label: "Low Stock Alert Level"
                        helper: "Get notified when stock falls below this number"
                        inputHints: Qt.ImhDigitsOnly
                        text: page.texts.alert
                        error: page.errors.alert || ""
                        onEdited: t => page.model.setText("alert", t)
                    }
                }
            }

            PrimaryButton {
                objectName: "saveProductButton"
                Layout.columnSpan: page.wide ? 2 : 1
                Layout.topMargin: 32
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: !page.wide
                Layout.preferredWidth: page.wide ? 300 : -1
                Layout.preferredHeight: 56
                text: page.model.saveLabel
                busy: page.model.saving
                handler: () => page.model.save()
            }
        }
    }
}
