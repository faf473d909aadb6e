import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Who is signed in, the console's sections and sign-out.
Rectangle {
    id: sidebar
    required property SuperAdminConsoleModel model
    signal chosen()
    color: AppTheme.surface

    function focusSections() { sections.forceActiveFocus() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: who.implicitHeight + 48
            color: AppTheme.primary
            ColumnLayout {
                id: who
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
                spacing: 4
                Rectangle {
                    implicitWidth: 56
                    implicitHeight: 56
                    radius: 28
                    color: "white"
                    Layout.bottomMargin: 10
                    Label {
                        anchors.centerIn: parent
                        text: sidebar.model.initial
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 24
                        font.weight: Font.Bold
                        color: AppTheme.dark ? AppTheme.secondary : AppTheme.primary
                    }
                }
                Label {
                    objectName: "consoleName"
                    text: sidebar.model.name
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    color: AppTheme.textOnPrimary
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                Label {
                    text: sidebar.model.email
                    visible: text.length > 0
                    font: AppTheme.bodyMedium
                    color: AppTheme.textOnPrimary
                    opacity: 0.85
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                Rectangle {
                    Layout.topMargin: 8
                    implicitWidth: badge.implicitWidth + 20
                    implicitHeight: 24
                    radius: 12
                    color: Qt.rgba(1, 1, 1, AppTheme.dark ? 0.18 : 0.2)
                    Label {
                        id: badge
                        anchors.centerIn: parent
                        text: "Dedicated Super Admin"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: AppTheme.textOnPrimary
                    }
                }
            }
        }

        ListView {
            id: sections
            objectName: "consoleSections"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 12
            clip: true
            model: sidebar.model.sections
            keyNavigationEnabled: true
            currentIndex: 0
            Keys.onReturnPressed: pick(currentItem)
            Keys.onEnterPressed: pick(currentItem)
            function pick(item) {
                if (!item)
                    return
                sidebar.chosen()
                sidebar.model.select(item.index)
            }
            delegate: ItemDelegate {
                id: entry
                required property int index
                required property string label
                required property string glyph
                readonly property bool selected: sidebar.model.section === index
                objectName: "section_" + label
                width: ListView.view.width
                height: 52
                focusPolicy: Qt.NoFocus
                leftPadding: 20
                onClicked: sections.pick(entry)
                background: Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    radius: 12
                    color: entry.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.22 : 0.1)
                         : entry.hovered ? Qt.rgba(AppTheme.textMain.r, AppTheme.textMain.g, AppTheme.textMain.b, 0.06) : "transparent"
                    border.width: sections.activeFocus && entry.ListView.isCurrentItem ? 1 : 0
                    border.color: AppTheme.primary
                }
                contentItem: Row {
                    spacing: 14
                    leftPadding: 12
                    Glyph {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: entry.glyph
                        size: 20
                        color: entry.selected ? AppTheme.primary : AppTheme.textSecondary
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.label
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: entry.selected ? Font.DemiBold : Font.Normal
                        color: entry.selected ? AppTheme.primary : AppTheme.textMain
                    }
                }
            }
        }

        Button {
            objectName: "consoleLogoutButton"
            Layout.fillWidth: true
            Layout.margins: 20
            text: "Logout"
            flat: true
            icon.source: "qrc:/assets/icons/logout.svg"
            icon.color: AppTheme.error
            palette.buttonText: AppTheme.error
            focusPolicy: Qt.NoFocus
            onClicked: sidebar.model.logout()
            background: Rectangle { radius: 12; color: "transparent"; border.width: 1; border.color: AppTheme.error }
        }
    }
}
