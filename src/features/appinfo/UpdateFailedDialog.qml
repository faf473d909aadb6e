import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A download that failed: the reason, "Try Again" (focused) or "Close" (Escape).
AppDialog {
    id: dialog
    objectName: "updateFailedDialog"
    required property string message
    width: Math.min(parent.width - 32, 440)
    closePolicy: Popup.CloseOnEscape
    onOpened: retryButton.forceActiveFocus()

    contentItem: RowLayout {
        spacing: 12
        Image { Layout.alignment: Qt.AlignTop; source: "qrc:/assets/icons/error.svg"; sourceSize: Qt.size(48, 48); Layout.preferredWidth: 24; Layout.preferredHeight: 24 }
        Label { Layout.fillWidth: true; text: dialog.message; font: AppTheme.bodyMedium; color: AppTheme.textMain; wrapMode: Text.WordWrap }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "closeButton"
            text: "Close"
            flat: true
            onClicked: dialog.answer(false)
            Keys.onReturnPressed: dialog.answer(false)
            Keys.onEnterPressed: dialog.answer(false)
        }
        Button {
            id: retryButton
            objectName: "retryButton"
            text: "Try Again"
            highlighted: true
            onClicked: dialog.answer(true)
            Keys.onReturnPressed: dialog.answer(true)
            Keys.onEnterPressed: dialog.answer(true)
        }
    }
}
