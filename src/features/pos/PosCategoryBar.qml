import QtQuick
import QtQuick.Controls
import Quivo

// The strip of categories above the grid; the highlighted one wears a ring.
ListView {
    id: bar
    required property CategoryStripModel strip
    signal picked(string name)
    implicitHeight: 120
    orientation: ListView.Horizontal
    clip: true
    spacing: 4
    leftMargin: 8
    rightMargin: 8
    model: strip
    boundsBehavior: Flickable.StopAtBounds
    delegate: Item {
        id: entry
        required property string name
        required property string imageUrl
        required property bool highlighted
        required property int index
        width: 76
        height: bar.height
        Component.onCompleted: if (highlighted) bar.positionViewAtIndex(index, ListView.Contain)
        onHighlightedChanged: if (highlighted) bar.positionViewAtIndex(index, ListView.Contain)
        Column {
            anchors.centerIn: parent
            spacing: 6
            Item {
                width: 60; height: 60
                anchors.horizontalCenter: parent.horizontalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: 30
                    color: "transparent"
                    border.width: 2
                    border.color: AppTheme.primary
                    opacity: entry.highlighted ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 300 } }
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 56; height: 56; radius: 28
                    color: AppTheme.helpBoxBackground
                    clip: true
                    Image {
                        id: picture
                        anchors.fill: parent
                        source: entry.imageUrl
                        fillMode: Image.PreserveAspectCrop
                        visible: entry.imageUrl.length > 0 && status === Image.Ready
                        asynchronous: true
                        sourceSize.width: 112
                    }
                    Image {
                        anchors.centerIn: parent
                        width: 24; height: 24
                        visible: !picture.visible
                        source: "qrc:/assets/icons/category.svg"
                        opacity: 0.6
                    }
                }
            }
            Text {
                width: 72
                horizontalAlignment: Text.AlignHCenter
                text: entry.name
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.bold: entry.highlighted
                color: entry.highlighted ? AppTheme.primary : AppTheme.textMain
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: bar.picked(entry.name) }
    }
}
