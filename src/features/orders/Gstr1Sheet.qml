import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// "GSTR-1 files": a month (←/→ a month, Page Up/Down a year), Enter writes the files into
// Documents; afterwards the folder and whatever needs a look before filing.
Popup {
    id: sheet
    readonly property Gstr1ExportModel model: Gstr1ExportModel { }
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: model.writing ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: (parent.width - width) / 2
    y: (parent.height - height) / 2
    width: Math.min(parent.width - 32, 640)
    padding: 20
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    background: Rectangle { radius: 16; color: AppTheme.surface; border.color: AppTheme.divider }
    onAboutToShow: model.reset()
    onOpened: picker.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 12
        Text { text: "GSTR-1 files"; color: AppTheme.textMain; font: AppTheme.titleLarge }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "The month's sales and returns as the files the GST offline utility imports (B2B, B2C, credit notes, HSN summary, documents issued), written to a folder in Documents."
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
        }

        FocusScope {
            id: picker
            objectName: "gstr1MonthPicker"
            Layout.fillWidth: true
            implicitHeight: monthRow.implicitHeight
            enabled: !sheet.model.writing
            Keys.onLeftPressed: sheet.model.step(-1)
            Keys.onRightPressed: sheet.model.step(1)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_PageUp) { sheet.model.step(-12); event.accepted = true }
                else if (event.key === Qt.Key_PageDown) { sheet.model.step(12); event.accepted = true }
            }
            Keys.onReturnPressed: sheet.model.write()
            Keys.onEnterPressed: sheet.model.write()
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: picker.activeFocus ? 2 : 1
                border.color: picker.activeFocus ? AppTheme.primary : AppTheme.divider
            }
            RowLayout {
                id: monthRow
                anchors.left: parent.left; anchors.right: parent.right
                spacing: 4
                ToolButton {
                    focusPolicy: Qt.NoFocus
                    text: "‹"
                    font.pixelSize: 22
                    enabled: sheet.model.canGoBack
                    ToolTip.visible: hovered
                    ToolTip.text: "Previous month (←; Page Up: a year back)"
                    onClicked: sheet.model.step(-1)
                }
                Text {
                    objectName: "gstr1MonthText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: sheet.model.monthText
                    color: AppTheme.textMain
                    font: AppTheme.titleLarge
                }
                ToolButton {
                    focusPolicy: Qt.NoFocus
                    text: "›"
                    font.pixelSize: 22
                    enabled: sheet.model.canGoForward
                    ToolTip.visible: hovered
                    ToolTip.text: "Next month (→; Page Down: a year on)"
                    onClicked: sheet.model.step(1)
                }
            }
        }

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "← → month   ·   Page Up / Page Down year   ·   Enter writes"
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: sheet.model.writing
            value: sheet.model.progress
        }
        Text {
            objectName: "gstr1Status"
            Layout.fillWidth: true
            visible: text.length > 0
            wrapMode: Text.Wrap
            text: sheet.model.statusText
            color: sheet.model.failed ? AppTheme.error : AppTheme.textMain
            font.family: AppTheme.fontFamily
        }
        Text {
            Layout.fillWidth: true
            visible: warningList.count > 0
            text: "Check before filing (also in notes.txt):"
            color: AppTheme.textMain
            font.family: AppTheme.fontFamily
            font.bold: true
        }
        ListView {
            id: warningList
            objectName: "gstr1Warnings"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 180)
            visible: count > 0
            clip: true
            spacing: 4
            model: sheet.model.warnings
            activeFocusOnTab: true
            keyNavigationEnabled: true
            ScrollBar.vertical: ScrollBar { }
            delegate: Text {
                required property string display
                width: ListView.view.width
                wrapMode: Text.Wrap
                text: "• " + display
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "gstr1OpenFolder"
                visible: sheet.model.folder.length > 0
                text: "Open Folder"
                flat: true
                onClicked: sheet.model.openFolder()
                Keys.onReturnPressed: sheet.model.openFolder()
            }
            Button {
                text: "Close"
                flat: true
                enabled: !sheet.model.writing
                onClicked: sheet.close()
                Keys.onReturnPressed: sheet.close()
            }
            Button {
                objectName: "gstr1Write"
                text: "Write Files"
                highlighted: true
                enabled: !sheet.model.writing
                ToolTip.visible: hovered
                ToolTip.text: "Write the month's files (Enter)"
                onClicked: sheet.model.write()
                Keys.onReturnPressed: sheet.model.write()
            }
        }
    }
}
