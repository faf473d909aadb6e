import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The carts parked on the server: resume one (Enter) or delete it (Delete).
AppDialog {
    id: dialog
    objectName: "posHeldOrdersDialog"
    required property PosHeldOrdersModel model
    title: "Hold Orders"
    width: parent.width - 32
    height: Math.min(parent.height - 32, 640)

    onOpened: { model.load(); list.forceActiveFocus() }

    contentItem: Item {
        BusyIndicator { anchors.centerIn: parent; running: dialog.model.loading; visible: running }
        Text { anchors.centerIn: parent; visible: dialog.model.error.length > 0; text: dialog.model.error; color: AppTheme.error; font.family: AppTheme.fontFamily }
        Text { anchors.centerIn: parent; visible: dialog.model.emptyShown; text: "No Hold Orders found."; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
        ListView {
            id: list
            objectName: "heldOrdersList"
            anchors.fill: parent
            clip: true
            model: dialog.model
            highlightMoveDuration: 0
            Keys.onReturnPressed: if (currentIndex >= 0) dialog.answer({ resume: dialog.model.orderAt(currentIndex) })
            Keys.onDeletePressed: if (currentIndex >= 0) dialog.answer({ delete: dialog.model.orderAt(currentIndex) })
            delegate: Rectangle {
                id: row
                required property int index
                required property string number
                required property string buyer
                required property string subtitle
                required property string totalText
                width: list.width
                height: 72
                color: list.currentIndex === index && list.activeFocus ? AppTheme.helpBoxBackground : "transparent"
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 10
                    Rectangle {
                        width: 40; height: 40; radius: 20; color: AppTheme.primary
                        Text { anchors.centerIn: parent; text: row.number; color: AppTheme.textOnPrimary; font.bold: true; font.pixelSize: 12 }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text { Layout.fillWidth: true; text: row.buyer; font.bold: true; elide: Text.ElideRight; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                        Text { text: row.subtitle; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
                        Text { text: "Tap to resume this order"; color: AppTheme.primary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
                    }
                    Text { text: row.totalText; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                    Button { text: "Resume"; icon.source: "qrc:/assets/icons/play.svg"; onClicked: dialog.answer({ resume: dialog.model.orderAt(row.index) }) }
                    ToolButton {
                        icon.source: "qrc:/assets/icons/delete.svg"
                        icon.color: "#E57373"
                        ToolTip.visible: hovered
                        ToolTip.text: "Delete order"
                        onClicked: dialog.answer({ delete: dialog.model.orderAt(row.index) })
                    }
                }
                MouseArea { anchors.fill: parent; z: -1; onClicked: dialog.answer({ resume: dialog.model.orderAt(row.index) }) }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
            }
        }
    }
    footer: DialogButtonBox {
        Button { text: "Close"; flat: true; onClicked: dialog.answer(null) }
    }
}
