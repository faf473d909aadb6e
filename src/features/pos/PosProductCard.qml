import QtQuick
import QtQuick.Controls
import Quivo

// One product of the till's grid: picture with the stock badge, name and price.
Rectangle {
    id: card
    required property var card
    property bool current: false
    signal tapped(Item picture)
    radius: 10
    color: AppTheme.surface
    border.width: current ? 2 : 1
    border.color: current ? AppTheme.primary : AppTheme.divider
    opacity: card.card.outOfStock ? 0.6 : 1

    Item {
        id: pictureArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: texts.top
        anchors.margins: 1
        clip: true
        Rectangle { anchors.fill: parent; radius: 10; color: AppTheme.dark ? "#1E2733" : "#2B3440" }
        Image {
            id: picture
            anchors.fill: parent
            source: card.card.imageUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 240
            visible: status === Image.Ready
        }
        Image {
            anchors.centerIn: parent
            width: 28; height: 28
            visible: picture.status !== Image.Ready
            source: picture.status === Image.Error ? "qrc:/assets/icons/broken_image.svg" : "qrc:/assets/icons/image.svg"
            opacity: 0.5
        }
        Rectangle {
            anchors.fill: parent
            visible: card.card.outOfStock
            color: "#99000000"
            Text { anchors.centerIn: parent; text: "NO STOCK"; color: "white"; font.bold: true; font.family: AppTheme.fontFamily; font.pixelSize: 13 }
        }
        Rectangle {
            anchors.top: parent.top; anchors.right: parent.right; anchors.margins: 6
            width: Math.max(22, badge.implicitWidth + 10); height: 20; radius: 10
            color: "#B3000000"
            Text {
                id: badge
                anchors.centerIn: parent
                text: card.card.remaining
                font.pixelSize: 11; font.bold: true; font.family: AppTheme.fontFamily
                color: card.card.lowRemaining ? "#FF5252" : "white"
            }
        }
    }
    Column {
        id: texts
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        anchors.margins: 6
        spacing: 2
        Text {
            width: parent.width
            text: card.card.name
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily; font.pixelSize: 12
            color: AppTheme.textMain
        }
        Text {
            text: card.card.priceText
            font.family: AppTheme.fontFamily; font.pixelSize: 13; font.bold: true
            color: AppTheme.primary
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: !card.card.outOfStock
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.tapped(picture)
    }
}
