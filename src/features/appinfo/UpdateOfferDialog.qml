import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A newer build: "Download" (focused, Enter) or "Later" (Escape counts as later too).
AppDialog {
    id: dialog
    objectName: "updateOfferDialog"
    required property string message
    required property string question
    property string notes: ""
    width: Math.min(parent.width - 32, 460)
    closePolicy: Popup.CloseOnEscape
    onOpened: downloadButton.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 8
        Label { Layout.fillWidth: true; text: dialog.message; font: AppTheme.bodyLarge; color: AppTheme.textMain; wrapMode: Text.WordWrap }
        Label { Layout.fillWidth: true; text: dialog.question; font: AppTheme.bodyMedium; color: AppTheme.textSecondary; wrapMode: Text.WordWrap }
        ScrollView {
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.preferredHeight: Math.min(notesText.implicitHeight, 160)
            visible: dialog.notes.length > 0
            Label {
                id: notesText
                width: dialog.availableWidth
                text: dialog.notes
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textSecondary
                wrapMode: Text.WordWrap
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "laterButton"
            text: "Later"
            flat: true
            onClicked: dialog.answer("later")
            Keys.onReturnPressed: dialog.answer("later")
            Keys.onEnterPressed: dialog.answer("later")
        }
        Button {
            id: downloadButton
            objectName: "downloadButton"
            text: "Download"
            highlighted: true
            onClicked: dialog.answer("download")
            Keys.onReturnPressed: dialog.answer("download")
            Keys.onEnterPressed: dialog.answer("download")
        }
    }
}
