import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One input of the product editor: label, the field (with an optional fixed prefix or suffix),
// and below it the error or the helper text. Enter moves on to the next field.
ColumnLayout {
    id: field
    property string label: ""
    property string hint: ""
    property string text: ""
    property string error: ""
    property string helper: ""
    property string prefix: ""
    property string suffix: ""
    property bool busy: false
    property bool multiline: false
    property var validator: null
    property int inputHints: Qt.ImhNone
    readonly property Item input: multiline ? area : line
    signal edited(string text)
    spacing: 4

    Label { text: field.label; font.family: AppTheme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
            color: field.enabled ? AppTheme.textMain : AppTheme.disabled }
    TextField {
        id: line
        visible: !field.multiline
        Layout.fillWidth: true
        placeholderText: field.hint
        text: field.text
        validator: field.validator
        inputMethodHints: field.inputHints
        leftPadding: field.prefix !== "" ? prefixText.implicitWidth + 20 : 12
        rightPadding: (field.suffix !== "" ? suffixText.implicitWidth + 20 : 12) + (field.busy ? 28 : 0)
        onTextEdited: field.edited(text)
        onAccepted: nextItemInFocusChain(true).forceActiveFocus()
        Text { id: prefixText; visible: field.prefix !== ""; text: field.prefix; anchors.left: parent.left; anchors.leftMargin: 12
               anchors.verticalCenter: parent.verticalCenter; color: AppTheme.textSecondary; font: AppTheme.bodyLarge }
        Text { id: suffixText; visible: field.suffix !== ""; text: field.suffix; anchors.right: parent.right; anchors.rightMargin: 12
               anchors.verticalCenter: parent.verticalCenter; color: AppTheme.textSecondary; font: AppTheme.bodyLarge }
        BusyIndicator { visible: field.busy; running: visible; width: 24; height: 24; anchors.right: parent.right
                        anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter }
    }
    TextArea {
        id: area
        visible: field.multiline
        Layout.fillWidth: true
        Layout.preferredHeight: 110
        placeholderText: field.hint
        text: field.text
        wrapMode: TextEdit.Wrap
        onTextChanged: if (activeFocus) field.edited(text)
        KeyNavigation.priority: KeyNavigation.BeforeItem
        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus()
        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus()
    }
    Label {
        Layout.fillWidth: true
        visible: text !== ""
        text: field.error !== "" ? field.error : field.helper
        wrapMode: Text.Wrap
        color: field.error !== "" ? AppTheme.error : AppTheme.textSecondary
        font.family: AppTheme.fontFamily; font.pixelSize: 12
    }
}
