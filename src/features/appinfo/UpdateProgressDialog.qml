import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The running download: bytes and percentage, and Cancel (also Escape), which stops it and
// removes the partial file. Closed by the flow when the download ends.
AppDialog {
    id: dialog
    objectName: "updateProgressDialog"
    required property UpdateProgress progress
    width: Math.min(parent.width - 32, 440)
    closePolicy: Popup.NoAutoClose
    onOpened: cancelButton.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            objectName: "progressText"
            Layout.fillWidth: true
            text: dialog.progress ? dialog.progress.text : ""
            font: AppTheme.bodyMedium
            color: AppTheme.textMain
        }
        ProgressBar {
            objectName: "progressBar"
            Layout.fillWidth: true
            indeterminate: !dialog.progress || dialog.progress.indeterminate
            value: dialog.progress ? dialog.progress.ratio : 0
        }
    }
    footer: DialogButtonBox {
        Button {
            id: cancelButton
            objectName: "cancelDownloadButton"
            text: dialog.progress && dialog.progress.cancelling ? "Cancelling…" : "Cancel"
            flat: true
            enabled: dialog.progress && !dialog.progress.cancelling
            onClicked: dialog.progress.cancel()
            Keys.onReturnPressed: dialog.progress.cancel()
            Keys.onEnterPressed: dialog.progress.cancel()
            Keys.onEscapePressed: dialog.progress.cancel()
        }
    }
}
