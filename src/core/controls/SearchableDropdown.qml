import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// Choose one item out of many by typing.
//
//   SearchableDropdown {
//       model: screenModel.productOptions   // DropdownOptionsModel (C++): options, filter, selection
//       labelText: "Search Product"; hintText: "Name or SKU"
//       errorText: ""                       // shown under the field when set
//       initialValue: someId                // optional: chosen at creation, owner not told
//       showClearButton: true               // cross at the end while something is chosen
//       maxOverlayHeight: 400               // height limit of the floating list
//       onChosen: (value) => price.forceActiveFocus()
//       onCleared: ...
//   }
//
// The owner reads choices from the model's chosen()/cleared() signals in C++ (or these), the
// typed text from model.text / model.query, and may filter itself (model.filterEnabled false).
// Keys: typing filters, Up/Down move through the options (Down opens a closed list), Enter
// chooses, Escape closes the list and a second Escape goes on to the page. A tap outside the
// field and the list closes the list and takes the focus away.
FocusScope {
    id: root
    required property DropdownOptionsModel model
    property string labelText: ""
    property string hintText: ""
    property string errorText: ""
    property var initialValue: undefined
    property bool showClearButton: true
    property real maxOverlayHeight: 400
    property alias field: field
    readonly property bool listShown: overlay.visible
    signal chosen(var value)
    signal cleared()
    // Enter on the field with no list open (the owner's own submit).
    signal accepted()

    implicitWidth: 280
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true

    // Focus given to the control (Tab, or the owner after a choice cleared the field's own
    // focus) goes on to the field, where the keys work.
    onActiveFocusChanged: if (activeFocus && !field.activeFocus) field.forceActiveFocus()

    Component.onCompleted: if (initialValue !== undefined && initialValue !== null) model.selectValue(initialValue)

    Connections {
        target: root.model
        function onChosen(value) { field.focus = false; root.chosen(value) }
        function onCleared() { root.cleared() }
        function onPopupOpenChanged() {
            if (root.model.popupOpen && field.activeFocus) overlay.open()
            else overlay.close()
        }
        function onCurrentIndexChanged() {
            if (root.model.currentIndex >= 0) options.positionViewAtIndex(root.model.currentIndex, ListView.Contain)
        }
    }

    // The list goes a moment after the focus, so a tap on a row still lands.
    Timer {
        id: blurTimer
        interval: 150
        onTriggered: if (!field.activeFocus) root.model.focusLost()
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4
        TextField {
            id: field
            objectName: root.objectName !== "" ? root.objectName + "Field" : "dropdownField"
            Layout.fillWidth: true
            focus: true
            placeholderText: root.labelText
            text: root.model.text
            leftPadding: 44
            rightPadding: clearButton.visible ? 44 : 12
            onTextEdited: root.model.edit(text)
            onActiveFocusChanged: {
                if (activeFocus) {
                    blurTimer.stop()
                    Qt.callLater(() => { if (field.activeFocus) root.model.focusGained() })
                } else {
                    blurTimer.restart()
                }
            }
            Keys.onDownPressed: root.model.moveCurrent(1)
            Keys.onUpPressed: root.model.moveCurrent(-1)
            Keys.onReturnPressed: (event) => { if (!root.model.acceptCurrent()) root.accepted() }
            Keys.onEnterPressed: (event) => { if (!root.model.acceptCurrent()) root.accepted() }
            Keys.onEscapePressed: (event) => { event.accepted = root.model.escape() }
            ToolTip.visible: hovered && root.hintText !== "" && text === ""
            ToolTip.text: root.hintText
            Image {
                anchors.left: parent.left; anchors.leftMargin: 14; anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/assets/icons/search.svg"; width: 20; height: 20; sourceSize: Qt.size(40, 40); opacity: 0.6
            }
            ToolButton {
                id: clearButton
                objectName: "dropdownClearButton"
                anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                visible: root.showClearButton && root.model.hasSelection
                focusPolicy: Qt.NoFocus
                icon.source: "qrc:/assets/icons/close.svg"
                icon.color: AppTheme.textSecondary
                onClicked: { root.model.clear(); field.forceActiveFocus() }
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            visible: root.errorText !== ""
            text: root.errorText
            color: AppTheme.error
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }

    Popup {
        id: overlay
        objectName: "dropdownOverlay"
        parent: field
        x: 0
        y: field.height
        width: field.width
        height: Math.min(options.contentHeight, root.maxOverlayHeight) + topPadding + bottomPadding
        padding: 0
        topPadding: 4
        bottomPadding: 4
        focus: false
        // A press on the field itself keeps the list; anywhere else closes it.
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnPressOutsideParent
        Material.elevation: 8
        background: Rectangle {
            color: AppTheme.surface
            radius: 8
            border.color: AppTheme.divider
        }
        onClosed: {
            if (root.model.popupOpen) {
                // Closed by a tap outside.
                root.model.focusLost()
                field.focus = false
            }
        }
        contentItem: ListView {
            id: options
            objectName: "dropdownOptions"
            clip: true
            model: root.model
            currentIndex: root.model.currentIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string label
                required property string subtitle
                required property string trailing
                width: ListView.view.width
                focusPolicy: Qt.NoFocus
                highlighted: ListView.isCurrentItem
                onClicked: root.model.choose(index)
                contentItem: RowLayout {
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: row.label
                            elide: Text.ElideRight
                            color: AppTheme.textMain
                            font: AppTheme.bodyMedium
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: row.subtitle !== ""
                            text: row.subtitle
                            elide: Text.ElideRight
                            color: AppTheme.textSecondary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                        }
                    }
                    Text {
                        visible: row.trailing !== ""
                        text: row.trailing
                        color: AppTheme.primary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
