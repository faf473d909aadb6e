import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A filled form field with a floating hint, a leading icon and the error text of the last check.
ColumnLayout {
    id: root
    property alias text: input.text
    property string hint: ""
    property url icon: ""
    property bool obscured: false
    property int inputMethodHints: Qt.ImhNone
    property string errorText: ""
    property alias readOnly: input.readOnly
    // Where Tab goes when the next field is not the next item (a footer button).
    property Item nextTab: null
    property alias input: input
    signal edited(string text)
    signal accepted()

    function selectAll() { input.selectAll() }
    function forceActiveFocus() { input.forceActiveFocus() }

    Layout.fillWidth: true
    spacing: 4

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 60
        radius: 12
        color: AppTheme.inputFill
        // Read-only fields look like the disabled drop-downs beside them.
        opacity: input.readOnly ? 0.6 : 1
        border.width: input.activeFocus ? 2 : (root.errorText ? 1 : 0)
        border.color: root.errorText ? AppTheme.error : AppTheme.primary

        Image {
            id: leading
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            source: root.icon
            visible: root.icon != ""
            width: 22; height: 22
            sourceSize.width: 44; sourceSize.height: 44
            opacity: 0.7
        }
        Text {
            id: floating
            readonly property bool raised: input.activeFocus || input.text.length > 0
            x: input.x
            y: raised ? 8 : (parent.height - height) / 2
            text: root.hint
            font.family: AppTheme.fontFamily
            font.pixelSize: raised ? 12 : 16
            color: input.activeFocus ? AppTheme.primary : AppTheme.textSecondary
            Behavior on y { NumberAnimation { duration: 120 } }
            Behavior on font.pixelSize { NumberAnimation { duration: 120 } }
        }
        TextInput {
            id: input
            x: leading.visible ? leading.x + leading.width + 14 : 20
            width: parent.width - x - 20
            y: 26
            height: 26
            clip: true
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            color: AppTheme.textMain
            selectionColor: AppTheme.secondary
            selectedTextColor: "white"
            echoMode: root.obscured ? TextInput.Password : TextInput.Normal
            inputMethodHints: root.inputMethodHints
            selectByMouse: true
            activeFocusOnTab: true
            // A long value shows its beginning until the field is entered.
            autoScroll: activeFocus
            KeyNavigation.tab: root.nextTab
            onTextEdited: root.edited(text)
            onAccepted: root.accepted()
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onPressed: (mouse) => { input.forceActiveFocus(); mouse.accepted = false }
        }
    }
    Text {
        visible: root.errorText.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        wrapMode: Text.WordWrap
        text: root.errorText
        color: AppTheme.error
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
    }
}
