import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One notification: unread ones carry an error-coloured border and dot and mark read on a tap
// or Enter; inactive ones sit on a faded surface.
ItemDelegate {
    id: card
    required property string notificationId
    required property string title
    required property string message
    required property bool isRead
    required property bool isActive
    required property string timeText
    required property var products
    required property int index
    signal markRead(string id)

    hoverEnabled: !isRead
    padding: 16
    onClicked: if (!isRead) markRead(notificationId)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()

    background: Rectangle {
        radius: 16
        color: card.isActive ? AppTheme.surface : (AppTheme.dark ? "#0F141C" : "#EEF2F6")
        opacity: card.isActive ? 1 : 0.85
        border.width: card.activeFocus ? 2 : (card.isRead ? 1 : 1.5)
        border.color: card.activeFocus ? AppTheme.secondary : (card.isRead ? AppTheme.divider : AppTheme.error)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: AppTheme.primary
            opacity: card.hovered ? 0.05 : 0
        }
    }

    contentItem: ColumnLayout {
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 40; Layout.preferredHeight: 40
                radius: 12
                color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, AppTheme.dark ? 0.2 : 0.1)
                Image { anchors.centerIn: parent; source: "qrc:/assets/icons/error.svg"; width: 22; height: 22; sourceSize: Qt.size(44, 44) }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: card.isActive ? AppTheme.textMain : AppTheme.textSecondary
                    wrapMode: Text.WordWrap
                }
                Label {
                    Layout.fillWidth: true
                    text: card.message
                    font: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                    wrapMode: Text.WordWrap
                }
            }
            Rectangle {
                objectName: "unreadDot"
                Layout.alignment: Qt.AlignTop
                visible: !card.isRead
                width: 10; height: 10; radius: 5
                color: AppTheme.error
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 52
            visible: card.products.length > 0
            spacing: 4
            Repeater {
                model: card.products
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: parent.modelData.label
                        font: AppTheme.bodyMedium
                        color: AppTheme.textMain
                        elide: Text.ElideRight
                    }
                    Label {
                        text: parent.modelData.levelText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        color: AppTheme.error
                    }
                }
            }
        }
        Label {
            Layout.leftMargin: 52
            visible: card.timeText.length > 0
            text: card.timeText
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.textSecondary
        }
    }
}
