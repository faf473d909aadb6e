import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// How much of each line arrived now. A quantity above what remains is not taken (the last one
// taken stays and the row says so). Enter in the last field receives, Escape cancels.
AppDialog {
    id: dialog
    objectName: "receiveItemsDialog"
    required property ReceiveItemsModel model
    title: "Receive Items"
    width: Math.min(parent.width - 32, 480)
    closePolicy: Popup.CloseOnEscape

    onOpened: {
        const first = rows.itemAtIndex(0)
        if (first) first.focusField()
    }

    contentItem: ListView {
        id: rows
        objectName: "receiveRows"
        implicitHeight: Math.min(contentHeight, 360)
        clip: true
        spacing: 4
        model: dialog.model.rows
        ScrollBar.vertical: ScrollBar { }
        delegate: RowLayout {
            id: row
            required property int index
            required property string name
            required property string remainingText
            required property string qtyText
            required property string limitText
            function focusField() { field.forceActiveFocus(); field.selectAll() }
            width: ListView.view.width
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { Layout.fillWidth: true; text: row.name; color: AppTheme.textMain; font.pixelSize: 15; font.weight: Font.DemiBold; elide: Text.ElideRight; font.family: AppTheme.fontFamily }
                Text { text: row.remainingText; color: AppTheme.textSecondary; font: AppTheme.bodyMedium }
                Text { visible: row.limitText !== ""; text: row.limitText; color: AppTheme.error; font.family: AppTheme.fontFamily; font.pixelSize: 12 }
            }
            TextField {
                id: field
                objectName: "receiveQtyField"
                Layout.preferredWidth: 100
                placeholderText: "Qty"
                inputMethodHints: Qt.ImhDigitsOnly
                horizontalAlignment: TextInput.AlignRight
                Component.onCompleted: text = row.qtyText
                onTextEdited: dialog.model.setQuantity(row.index, text)
                onActiveFocusChanged: if (activeFocus) { selectAll(); rows.positionViewAtIndex(row.index, ListView.Contain) }
                onAccepted: {
                    const next = rows.itemAtIndex(row.index + 1)
                    if (next) next.focusField()
                    else dialog.answer(true)
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button { objectName: "cancelReceiveButton"; text: "Cancel"; flat: true; onClicked: dialog.answer(false) }
        Button { objectName: "confirmReceiveButton"; text: "Receive"; highlighted: true; onClicked: dialog.answer(true) }
    }
}
