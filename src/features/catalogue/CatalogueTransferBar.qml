import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A slim strip while the catalogue is exported or imported: what is happening, how far, and a
// way to stop it.
Rectangle {
    id: bar
    objectName: "catalogueTransferBar"
    required property CatalogueTransferModel model
    visible: model.busy
    implicitHeight: visible ? row.implicitHeight + 12 : 0
    color: AppTheme.helpBoxBackground
    radius: 8

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        spacing: 12
        Label {
            objectName: "catalogueTransferText"
            Layout.fillWidth: true
            Layout.minimumWidth: 80
            text: bar.model.progressText
            color: AppTheme.textMain
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        ProgressBar {
            objectName: "catalogueTransferProgress"
            Layout.preferredWidth: Math.min(240, bar.width * 0.35)
            indeterminate: bar.model.progress < 0
            value: Math.max(0, bar.model.progress)
        }
        Button {
            objectName: "catalogueTransferCancel"
            text: "Cancel"
            flat: true
            visible: bar.model.canCancel
            Keys.onReturnPressed: bar.model.cancel()
            onClicked: bar.model.cancel()
        }
    }
}
