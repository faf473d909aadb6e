import QtQuick
import QtQuick.Controls
import Quivo

// One product of the catalogue grid: picture covering the card, category tag, and a panel with
// code, name, price and the stock badge. Pressed, it sinks a little.
Item {
    id: card
    objectName: "productCard"
    required property var card
    property bool current: false
    // Choosing products for labels: a check mark shows the chosen ones.
    property bool selecting: false
    signal tapped()
    signal toggled()

    Rectangle {
        id: body
        width: parent.width
        height: parent.height
        radius: 14
        clip: true
        color: "#1E2733"
        border.width: card.current || card.card.selected ? 3 : 0
        border.color: AppTheme.primary
        scale: tap.pressed ? 0.96 : 1
        y: tap.pressed ? 4 : 0
        Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.InOutQuad } }
        Behavior on y { NumberAnimation { duration: 100; easing.type: Easing.InOutQuad } }

        Image {
            id: picture
            anchors.fill: parent
            source: card.card.imageUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 320
            visible: status === Image.Ready
        }
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            y: (parent.height - panel.height) / 2 - height / 2
            width: 40; height: 40
            visible: card.card.imageUrl === ""
            source: "qrc:/assets/icons/image.svg"
            sourceSize: Qt.size(80, 80)
            opacity: 0.45
        }
        Rectangle {
            objectName: "selectionMark"
            visible: card.selecting || card.card.selected
            anchors.top: parent.top; anchors.left: parent.left; anchors.margins: 8
            width: 26; height: 26; radius: 13
            color: card.card.selected ? AppTheme.primary : "#B3000000"
            border.width: 2
            border.color: "white"
            Glyph {
                anchors.centerIn: parent
                visible: card.card.selected
                glyph: "check"
                size: 16
                color: AppTheme.textOnPrimary
            }
            TapHandler { onTapped: card.toggled() }
        }
        Rectangle {
            visible: card.card.category !== ""
            anchors.top: parent.top; anchors.right: parent.right; anchors.margins: 8
            width: Math.min(parent.width - 16, tag.implicitWidth + 16); height: 22; radius: 11
            color: "#B3000000"
            Text {
                id: tag
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 12)
                text: card.card.category
                elide: Text.ElideRight
                color: "white"
                font.family: AppTheme.fontFamily; font.pixelSize: 11; font.weight: Font.DemiBold
            }
        }
        Rectangle {
            id: panel
            anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
            height: info.implicitHeight + 20
            color: AppTheme.dark ? "#E6121823" : "#F2FFFFFF"
            Column {
                id: info
                anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
                anchors.margins: 10
                spacing: 2
                Text {
                    visible: card.card.codeText !== ""
                    text: card.card.codeText
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily; font.pixelSize: 11
                }
                Text {
                    width: parent.width
                    text: card.card.name
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.textMain
                    font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                }
                Item {
                    width: parent.width
                    height: 26
                    Text {
                        anchors.left: parent.left; anchors.verticalCenter: parent.verticalCenter
                        text: card.card.priceText
                        color: AppTheme.primary
                        font.family: AppTheme.fontFamily; font.pixelSize: 15; font.bold: true
                    }
                    Rectangle {
                        objectName: "stockBadge"
                        anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                        width: 24; height: 24; radius: 12
                        color: card.card.lowStock ? AppTheme.error : AppTheme.success
                        ToolTip.visible: badgeHover.hovered
                        ToolTip.text: card.card.stock + " in stock"
                        HoverHandler { id: badgeHover }
                        // White on the badge: the icon file's own grey was lost on red.
                        Glyph {
                            anchors.centerIn: parent
                            glyph: card.card.lowStock ? "error" : "check"
                            size: 14
                            color: "white"
                        }
                    }
                }
            }
        }
    }
    TapHandler {
        id: tap
        // Ctrl+click chooses without opening, as in file managers.
        onTapped: tap.point.modifiers & Qt.ControlModifier ? card.toggled() : card.tapped()
    }
}
