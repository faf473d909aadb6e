import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The theme choice: Light, Dark or System; the current one is marked. Up/Down move, Enter picks.
AppDialog {
    id: sheet
    objectName: "themeSheet"
    property string current: "system"
    width: Math.min(parent.width - 32, 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: list.itemAtIndex(Math.max(0, list.currentIndex)).forceActiveFocus()

    readonly property var modes: [
        { name: "light", label: "Light", icon: "qrc:/assets/icons/sun.svg" },
        { name: "dark", label: "Dark", icon: "qrc:/assets/icons/moon.svg" },
        { name: "system", label: "System", icon: "qrc:/assets/icons/dashboard.svg" }
    ]

    contentItem: ColumnLayout {
        spacing: 8
        Label { text: "App Theme"; font: AppTheme.titleLarge; color: AppTheme.textMain }
        Label {
            Layout.fillWidth: true
            text: "Choose how Quivo looks across the app."
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            wrapMode: Text.WordWrap
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: contentHeight
            interactive: false
            spacing: 6
            model: sheet.modes
            currentIndex: sheet.modes.findIndex(m => m.name === sheet.current)
            keyNavigationEnabled: true
            delegate: ItemDelegate {
                id: option
                required property var modelData
                required property int index
                readonly property bool selected: modelData.name === sheet.current
                objectName: "theme_" + modelData.name
                width: ListView.view.width
                implicitHeight: 56
                focus: ListView.isCurrentItem
                Keys.onReturnPressed: sheet.answer(modelData.name)
                Keys.onEnterPressed: sheet.answer(modelData.name)
                Keys.onUpPressed: if (index > 0) list.itemAtIndex(index - 1).forceActiveFocus()
                Keys.onDownPressed: if (index < list.count - 1) list.itemAtIndex(index + 1).forceActiveFocus()
                onClicked: sheet.answer(modelData.name)
                background: Rectangle {
                    radius: 12
                    color: option.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.25 : 0.10)
                                           : "transparent"
                    border.width: option.activeFocus ? 2 : 1
                    border.color: option.activeFocus ? AppTheme.secondary : (option.selected ? AppTheme.primary : AppTheme.divider)
                }
                contentItem: RowLayout {
                    spacing: 12
                    Image { source: option.modelData.icon; Layout.preferredWidth: 22; Layout.preferredHeight: 22; sourceSize: Qt.size(44, 44) }
                    Label { Layout.fillWidth: true; text: option.modelData.label; font: AppTheme.bodyLarge; color: AppTheme.textMain }
                    RadioButton {
                        focusPolicy: Qt.NoFocus
                        checked: option.selected
                        onClicked: sheet.answer(option.modelData.name)
                    }
                }
            }
        }
    }
}
