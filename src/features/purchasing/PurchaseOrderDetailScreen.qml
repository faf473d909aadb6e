import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One purchase order. Keyboard: Ctrl+P saves and opens the PDF, Ctrl+R receives items, Escape
// goes back.
Page {
    id: page
    objectName: "PurchaseOrderDetailScreen"
    property string orderId
    readonly property PurchaseOrderDetailModel model: PurchaseOrderDetailModel { orderId: page.orderId }
    property bool started: false
    background: Rectangle { color: AppTheme.pageBackground }
    focus: true

    StackView.onActivated: {
        page.forceActiveFocus()
        if (!started) {
            started = true
            model.start()
        }
    }
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "Ctrl+P"; enabled: InputScope.active; onActivated: page.model.printPdf() }
    Shortcut { sequence: "Ctrl+R"; enabled: InputScope.active && page.model.canReceive; onActivated: page.model.receiveItems() }

    header: PageHeader {
        title: "Order Details"
        showBack: true
        onBackClicked: App.navigator.pop()
    }

    BusyIndicator { anchors.centerIn: parent; running: page.model.loading; visible: running }
    ErrorStateWidget {
        anchors.centerIn: parent
        visible: !page.model.loading && !page.model.found
        message: "Order not found"
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !page.model.loading && page.model.found
        contentHeight: content.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar { }
        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: Math.min(flick.width - 32, 860)
            spacing: 14

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: head.implicitHeight + 32
                radius: 14
                color: AppTheme.surface
                border.color: AppTheme.divider
                ColumnLayout {
                    id: head
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        Text { objectName: "orderTitle"; Layout.fillWidth: true; text: page.model.titleText; color: AppTheme.textMain; font: AppTheme.titleLarge; elide: Text.ElideRight }
                        StatusPill { objectName: "orderStatus"; text: page.model.status; tone: page.model.statusTone }
                    }
                    RowLayout {
                        spacing: 6
                        Image { source: "qrc:/assets/icons/document.svg"; Layout.preferredWidth: 16; Layout.preferredHeight: 16; sourceSize: Qt.size(32, 32); opacity: 0.6 }
                        Text { text: page.model.dateText; color: AppTheme.textSecondary; font: AppTheme.bodyMedium }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 76
                radius: 14
                color: AppTheme.surface
                border.color: AppTheme.divider
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 14
                    Rectangle {
                        Layout.preferredWidth: 44; Layout.preferredHeight: 44; radius: 10
                        color: AppTheme.helpBoxBackground
                        Image { anchors.centerIn: parent; source: "qrc:/assets/icons/store.svg"; width: 22; height: 22; sourceSize: Qt.size(44, 44) }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text { objectName: "supplierName"; Layout.fillWidth: true; text: page.model.supplierName; color: AppTheme.textMain; font.pixelSize: 16; font.weight: Font.DemiBold; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
                        Text { Layout.fillWidth: true; text: page.model.supplierPhone; color: AppTheme.textSecondary; font: AppTheme.bodyMedium }
                    }
                }
            }

            Text { text: "Items"; color: AppTheme.textMain; font: AppTheme.titleLarge }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: lineColumn.implicitHeight + 8
                radius: 14
                color: AppTheme.surface
                border.color: AppTheme.divider
                ColumnLayout {
                    id: lineColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 4
                    spacing: 0
                    Repeater {
                        objectName: "orderLines"
                        model: page.model.lines
                        delegate: ColumnLayout {
                            required property int index
                            required property string name
                            required property string qtyText
                            required property string totalText
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider; visible: index > 0 }
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.margins: 12
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { Layout.fillWidth: true; text: name; color: AppTheme.textMain; font.pixelSize: 15; font.weight: Font.DemiBold; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
                                    Text { Layout.fillWidth: true; text: qtyText; color: AppTheme.textSecondary; font: AppTheme.bodyMedium }
                                }
                                Text { text: totalText; color: AppTheme.textMain; font.pixelSize: 15; font.bold: true; font.family: AppTheme.fontFamily }
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 12
                Button {
                    id: printButton
                    objectName: "printPdfButton"
                    Layout.fillWidth: true
                    text: "Print PDF"
                    icon.source: "qrc:/assets/icons/print.svg"
                    flat: true
                    enabled: !page.model.downloading
                    ToolTip.visible: hovered
                    ToolTip.text: "Save the PDF to Documents and open it (Ctrl+P)"
                    onClicked: page.model.printPdf()
                    background: Rectangle { radius: 8; color: "transparent"; border.color: AppTheme.primary; border.width: 1; implicitHeight: 44 }
                }
                Button {
                    objectName: "receiveItemsButton"
                    Layout.fillWidth: true
                    visible: page.model.canReceive
                    text: "Receive Items"
                    highlighted: true
                    ToolTip.visible: hovered
                    ToolTip.text: "Receive a delivery (Ctrl+R)"
                    onClicked: page.model.receiveItems()
                }
            }
        }
    }
}
