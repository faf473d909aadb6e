import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// What an import will do before it does it: how many products go in, what is skipped, and each
// refused line with its reason. Enter imports, Escape backs out.
AppDialog {
    id: dialog
    objectName: "catalogueImportDialog"
    required property CatalogueTransferModel model
    title: model.reviewTitle
    width: Math.min(parent.width - 32, 640)
    height: Math.min(parent.height - 32, implicitHeight)
    closePolicy: Popup.CloseOnEscape
    readonly property bool canImport: model.acceptedCount > 0
    onOpened: (canImport ? importButton : closeButton).forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            objectName: "importSummary"
            Layout.fillWidth: true
            text: dialog.model.reviewSummary
            wrapMode: Text.WordWrap
            color: AppTheme.textMain
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Math.min(refusals.contentHeight + 2, 320)
            Layout.minimumHeight: Math.min(refusals.contentHeight + 2, 120)
            visible: dialog.model.refusedCount > 0
            color: "transparent"
            border.color: AppTheme.divider
            radius: 6
            ListView {
                id: refusals
                objectName: "refusalList"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: dialog.model.refusals
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    id: refusal
                    required property int index
                    required property string lineText
                    required property string name
                    required property string reason
                    width: ListView.view.width
                    implicitHeight: cells.implicitHeight + 14
                    color: index % 2 ? AppTheme.pageBackground : AppTheme.surface
                    RowLayout {
                        id: cells
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 10
                        Label {
                            Layout.preferredWidth: 64
                            Layout.alignment: Qt.AlignTop
                            text: refusal.lineText
                            color: AppTheme.textSecondary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                        }
                        Label {
                            Layout.preferredWidth: 150
                            Layout.alignment: Qt.AlignTop
                            text: refusal.name
                            elide: Text.ElideRight
                            color: AppTheme.textMain
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.Medium
                        }
                        Label {
                            Layout.fillWidth: true
                            text: refusal.reason
                            wrapMode: Text.WordWrap
                            color: AppTheme.error
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            id: closeButton
            objectName: "importCancelButton"
            text: dialog.canImport ? "Cancel" : "Close"
            flat: true
            onClicked: dialog.answer(false)
            Keys.onReturnPressed: dialog.answer(false)
            Keys.onEnterPressed: dialog.answer(false)
        }
        Button {
            id: importButton
            objectName: "importConfirmButton"
            visible: dialog.canImport
            text: dialog.model.importLabel
            highlighted: true
            onClicked: dialog.answer(true)
            Keys.onReturnPressed: dialog.answer(true)
            Keys.onEnterPressed: dialog.answer(true)
        }
    }
}
