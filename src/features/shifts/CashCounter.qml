import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The drawer counted piece by piece: a field per note and coin, what each comes to, the total.
// Enter moves to the next field; on the last one it accepts.
ColumnLayout {
    id: counterView
    required property DenominationCounter counter
    signal accepted()
    spacing: 6
    function focusFirst() { if (list.count > 0) list.itemAt(0).field.forceActiveFocus() }
    function next(row) {
        if (row + 1 < list.count)
            list.itemAt(row + 1).field.forceActiveFocus()
        else
            accepted()
    }

    Repeater {
        id: list
        model: counterView.counter.rows
        delegate: RowLayout {
            id: line
            required property int index
            required property string key
            required property string label
            required property bool coin
            required property string pieces
            required property string amountText
            property alias field: piecesField
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.preferredWidth: 110
                text: line.label
                font: AppTheme.bodyLarge
                color: line.coin ? AppTheme.textSecondary : AppTheme.textMain
            }
            Label { text: "×"; color: AppTheme.textSecondary }
            TextField {
                id: piecesField
                objectName: "count_" + line.key
                Layout.preferredWidth: 96
                horizontalAlignment: TextInput.AlignRight
                placeholderText: "0"
                inputMethodHints: Qt.ImhDigitsOnly
                validator: IntValidator { bottom: 0; top: 100000 }
                selectByMouse: true
                text: line.pieces
                onTextEdited: counterView.counter.setPieces(line.key, text)
                onActiveFocusChanged: if (activeFocus) selectAll()
                Keys.onReturnPressed: counterView.next(line.index)
                Keys.onEnterPressed: counterView.next(line.index)
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: line.amountText
                font: AppTheme.bodyLarge
                color: line.pieces.length ? AppTheme.textMain : AppTheme.textSecondary
            }
        }
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
    RowLayout {
        Layout.fillWidth: true
        Label { text: "Counted"; font: AppTheme.titleLarge; color: AppTheme.textMain }
        Label {
            objectName: "countTotal"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: counterView.counter.totalText
            font: AppTheme.titleLarge
            color: AppTheme.textMain
        }
    }
}
