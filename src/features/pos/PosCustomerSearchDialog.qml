import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Search the customer book; pick one (arrows and Enter), or add the typed name as a new one.
AppDialog {
    id: dialog
    objectName: "posCustomerSearchDialog"
    required property PosCustomerSearchModel model
    title: "Search Customer"
    width: Math.min(parent.width - 32, 540)
    height: Math.min(parent.height - 32, 560)

    // Enter takes the highlighted entry (the first match, or the add-new card above them).
    function takeCurrent() {
        const choice = model.currentChoice()
        if (Object.keys(choice).length > 0)
            answer(choice)
    }
    function move(delta: int) {
        model.moveCurrent(delta)
        if (model.current >= 0)
            list.positionViewAtIndex(model.current, ListView.Contain)
        else
            list.positionViewAtBeginning()
    }
    onOpened: { field.forceActiveFocus(); model.start() }

    contentItem: ColumnLayout {
        spacing: 8
        TextField {
            id: field
            objectName: "customerSearchField"
            Layout.fillWidth: true
            placeholderText: "Enter Name or Mobile..."
            leftPadding: 36
            onTextEdited: dialog.model.text = text
            onAccepted: dialog.takeCurrent()
            Keys.onDownPressed: dialog.move(1)
            Keys.onUpPressed: dialog.move(-1)
            Image { source: "qrc:/assets/icons/search.svg"; width: 18; height: 18; anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; opacity: 0.6 }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; running: dialog.model.loading; visible: running }
            Text { anchors.centerIn: parent; visible: dialog.model.emptyShown; text: "No customers found."; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
            ListView {
                id: list
                anchors.fill: parent
                visible: !dialog.model.loading
                clip: true
                model: dialog.model
                highlightMoveDuration: 0
                header: Rectangle {
                    width: list.width
                    height: dialog.model.addNewShown ? 60 : 0
                    visible: dialog.model.addNewShown
                    radius: 8
                    color: AppTheme.helpBoxBackground
                    border.width: dialog.model.current < 0 ? 2 : 0
                    border.color: AppTheme.primary
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        Image { source: "qrc:/assets/icons/person_add.svg"; width: 28; height: 28; sourceSize.width: 56 }
                        ColumnLayout {
                            spacing: 0
                            Text { objectName: "addNewCard"; text: dialog.model.addNewTitle; font.bold: true; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
                            Text { text: "Tap to create instantly"; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: dialog.answer({ addNew: dialog.model.text.trim() }) }
                }
                delegate: Rectangle {
                    id: entry
                    required property int index
                    required property string name
                    required property string letter
                    required property string mobile
                    required property string creditText
                    required property int creditSign
                    width: list.width
                    height: 56
                    color: dialog.model.current === index ? AppTheme.helpBoxBackground : "transparent"
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        Rectangle {
                            width: 36; height: 36; radius: 18; color: AppTheme.primary
                            Text { anchors.centerIn: parent; text: entry.letter; color: AppTheme.textOnPrimary; font.bold: true }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Text { text: entry.name; color: AppTheme.textMain; font.family: AppTheme.fontFamily; elide: Text.ElideRight; Layout.fillWidth: true }
                            Text { text: entry.mobile; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
                        }
                        Text {
                            text: entry.creditText
                            font.family: AppTheme.fontFamily
                            color: entry.creditSign > 0 ? AppTheme.success : entry.creditSign < 0 ? AppTheme.error : AppTheme.textSecondary
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: dialog.answer({ select: dialog.model.recordAt(entry.index) }) }
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button { text: "Add Customer"; onClicked: dialog.answer({ addNew: field.text }) }
        Button { text: "Cancel"; flat: true; onClicked: dialog.answer(null) }
    }
}
