import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// One product: a large picture that collapses into the title bar, the figures, description and
// details. Keyboard: E edits, arrows scroll, Escape goes back.
Page {
    id: page
    objectName: "ProductDetailScreen"
    property var product: ({})
    readonly property ProductDetailModel model: ProductDetailModel { product: page.product }
    readonly property bool wide: model.isWide(width)
    property bool showHeadline: false
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: { model.refresh(); flick.forceActiveFocus() }
    Component.onCompleted: headlineDelay.start()
    Timer { id: headlineDelay; interval: 500; onTriggered: page.showHeadline = true }
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "Ctrl+E"; enabled: InputScope.active; onActivated: page.model.edit() }

    Flickable {
        id: flick
        objectName: "productDetailFlick"
        anchors.fill: parent
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        focus: true
        ScrollBar.vertical: ScrollBar { }
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_E && event.modifiers === Qt.NoModifier) {
                page.model.edit()
                event.accepted = true
            }
        }
        Keys.onUpPressed: contentY = Math.max(0, contentY - 60)
        Keys.onDownPressed: contentY = Math.max(0, Math.min(contentHeight - height, contentY + 60))

        Column {
            id: column
            width: flick.width
            Item {
                id: hero
                width: parent.width
                height: 500
                clip: true
                Rectangle { anchors.fill: parent; color: "#1E2733" }
                Image {
                    id: picture
                    anchors.fill: parent
                    source: page.model.imageUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
                Image {
                    anchors.centerIn: parent
                    width: 72; height: 72
                    sourceSize: Qt.size(144, 144)
                    visible: picture.status !== Image.Ready
                    source: picture.status === Image.Error ? "qrc:/assets/icons/broken_image.svg" : "qrc:/assets/icons/image.svg"
                    opacity: 0.4
                }
                Rectangle {
                    anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
                    height: 150
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#00000000" }
                        GradientStop { position: 1; color: "#CC000000" }
                    }
                }
                ColumnLayout {
                    id: headline
                    anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
                    anchors.leftMargin: page.wide ? 48 : 24; anchors.rightMargin: anchors.leftMargin
                    anchors.bottomMargin: 20
                    height: 150 - 20
                    spacing: 8
                    opacity: page.showHeadline ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 600 } }
                    Item { Layout.fillHeight: true }
                    Rectangle {
                        visible: page.model.category !== ""
                        Layout.preferredWidth: chip.implicitWidth + 20
                        Layout.preferredHeight: 24
                        radius: 12
                        color: AppTheme.primary
                        Text { id: chip; anchors.centerIn: parent; text: page.model.category; color: AppTheme.textOnPrimary
                               font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold }
                    }
                    Text {
                        objectName: "productName"
                        Layout.fillWidth: true
                        text: page.model.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "white"
                        font.family: AppTheme.fontFamily; font.pixelSize: 28; font.bold: true
                    }
                    RowLayout {
                        spacing: 12
                        Text {
                            objectName: "productPrice"
                            text: page.model.priceText
                            color: "white"
                            font.family: AppTheme.fontFamily; font.pixelSize: 22; font.weight: Font.DemiBold
                        }
                        Rectangle {
                            Layout.preferredWidth: stockRow.implicitWidth + 20
                            Layout.preferredHeight: 28
                            radius: 14
                            color: page.model.inStock ? AppTheme.success : AppTheme.error
                            Row {
                                id: stockRow
                                anchors.centerIn: parent
                                spacing: 6
                                Image { width: 14; height: 14; sourceSize: Qt.size(28, 28); anchors.verticalCenter: parent.verticalCenter
                                        source: page.model.inStock ? "qrc:/assets/icons/check.svg" : "qrc:/assets/icons/error.svg" }
                                Text { objectName: "productStock"; text: page.model.stockText; color: "white"
                                       font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold }
                            }
                        }
                    }
                }
            }
            Item {
                width: parent.width
                height: body.implicitHeight + 32 + 100
                ColumnLayout {
                    id: body
                    x: page.wide ? Math.max(48, (parent.width - 1100) / 2) : 24
                    y: 32
                    width: page.wide ? Math.min(1100 - 96, parent.width - 96) : parent.width - 48
                    spacing: 12
                    Label { text: "Description"; font: AppTheme.titleLarge; color: AppTheme.textMain }
                    Label {
                        objectName: "productDescription"
                        Layout.fillWidth: true
                        text: page.model.description
                        wrapMode: Text.Wrap
                        font: AppTheme.bodyLarge
                        color: AppTheme.textSecondary
                        lineHeight: AppTheme.bodyLineHeight
                    }
                    Label { Layout.topMargin: 16; text: "Product Details"; font: AppTheme.titleLarge; color: AppTheme.textMain }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: 12
                        rowSpacing: 12
                        Repeater {
                            model: page.model.details
                            Rectangle {
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: page.wide ? 1 : (page.width - 72) / 2
                                Layout.preferredHeight: 76
                                radius: 12
                                color: AppTheme.surface
                                border.color: AppTheme.divider
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.margins: 14
                                    spacing: 12
                                    Rectangle {
                                        Layout.preferredWidth: 40; Layout.preferredHeight: 40; radius: 10
                                        color: AppTheme.helpBoxBackground
                                        Image { anchors.centerIn: parent; width: 20; height: 20; sourceSize: Qt.size(40, 40)
                                                source: "qrc:/assets/icons/" + modelData.icon + ".svg" }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Label { text: modelData.caption; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
                                        Label { Layout.fillWidth: true; text: modelData.value; elide: Text.ElideRight; color: AppTheme.textMain
                                                font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // Title bar pinned over the picture; solid once the picture has scrolled away.
    Rectangle {
        id: bar
        anchors.left: parent.left; anchors.right: parent.right
        height: 56
        readonly property real collapsed: Math.min(1, Math.max(0, flick.contentY / (500 - 56)))
        color: Qt.rgba(AppTheme.surface.r, AppTheme.surface.g, AppTheme.surface.b, collapsed)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8; anchors.rightMargin: 8
            RoundButton {
                objectName: "backButton"
                flat: bar.collapsed > 0.5
                icon.source: "qrc:/assets/icons/arrow_back.svg"
                icon.color: bar.collapsed > 0.5 ? AppTheme.textMain : "white"
                Material.background: "#66000000"
                onClicked: App.navigator.pop()
            }
            Label {
                Layout.fillWidth: true
                text: page.model.name
                opacity: bar.collapsed
                elide: Text.ElideRight
                font: AppTheme.titleLarge
                color: AppTheme.textMain
            }
            RoundButton {
                objectName: "editProductButton"
                flat: bar.collapsed > 0.5
                icon.source: "qrc:/assets/icons/edit.svg"
                icon.color: bar.collapsed > 0.5 ? AppTheme.textMain : "white"
                Material.background: "#66000000"
                ToolTip.visible: hovered
                ToolTip.text: "Edit (E)"
                onClicked: page.model.edit()
            }
        }
    }
}
