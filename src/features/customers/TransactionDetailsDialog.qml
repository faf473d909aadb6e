import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One movement in full: its kind, amount, date and the order it belongs to.
AppDialog {
    id: dialog
    objectName: "transactionDetailsDialog"
    property string label
    property string colorName
    property string icon
    property string description
    property var lines: []
    width: Math.min(parent.width - 32, 520)
    height: Math.min(parent.height * 0.78, implicitHeight)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: closeButton.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 12
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: box.implicitHeight + 24
            radius: 10
            color: Qt.alpha(AppTheme.tone(dialog.colorName), 0.12)
            RowLayout {
                id: box
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Image { source: "qrc:/assets/icons/" + dialog.icon + ".svg"; width: 24; height: 24; sourceSize: Qt.size(48, 48) }
                ColumnLayout {
                    Layout.fillWidth: true
                    Text { text: dialog.label; color: AppTheme.tone(dialog.colorName); font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
                    Text { Layout.fillWidth: true; text: dialog.description; wrapMode: Text.WordWrap; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                }
            }
        }
        AmountRows { Layout.fillWidth: true; model: dialog.lines }
    }
    footer: DialogButtonBox {
        Button { id: closeButton; text: "Close"; flat: true; onClicked: dialog.answer(null); Keys.onReturnPressed: dialog.answer(null) }
    }
}
