import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Who is signed in, the theme, update alerts and sign-out. Escape goes back. Also shown as a
// section of another screen (embedded): no back arrow, Escape asks to go back.
Page {
    id: page
    objectName: "ProfileScreen"
    readonly property ProfileScreenModel model: ProfileScreenModel { }
    property bool embedded: false
    property bool shown: true
    signal backRequested()
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: editRow.forceActiveFocus()
    Component.onCompleted: if (embedded) Qt.callLater(() => editRow.forceActiveFocus())
    onShownChanged: if (embedded && shown) editRow.forceActiveFocus()
    function back() { if (embedded) backRequested(); else App.navigator.pop() }
    Keys.onEscapePressed: page.back()

    header: PageHeader {
        title: "Profile"
        showBack: !page.embedded
        onBackClicked: page.back()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 640)
            x: (parent.width - width) / 2
            y: 24
            spacing: 16

            // Header: badge, name, address and role.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 96; height: 96; radius: 48
                    color: AppTheme.primary
                    Label {
                        anchors.centerIn: parent
                        text: page.model.badgeLetter
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 40
                        font.weight: Font.Bold
                        color: AppTheme.textOnPrimary
                    }
                }
                Label {
                    objectName: "profileName"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 6
                    text: page.model.name
                    font: AppTheme.displayMedium
                    color: AppTheme.textMain
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: page.model.email
                    font: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 4
                    implicitWidth: pill.implicitWidth + 24
                    implicitHeight: 26
                    radius: 13
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.25 : 0.12)
                    Label {
                        id: pill
                        objectName: "profileRolePill"
                        anchors.centerIn: parent
                        text: page.model.rolePill
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        font.letterSpacing: 0.8
                        color: AppTheme.primary
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: options.implicitHeight + 16
                radius: 16
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.divider

                ColumnLayout {
                    id: options
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 2
                    OptionRow {
                        id: editRow
                        objectName: "editProfileRow"
                        iconSource: "qrc:/assets/icons/person.svg"
                        title: "Edit Profile"
                        onClicked: page.model.editProfile()
                        KeyNavigation.down: tillRow.visible ? tillRow : themeRow
                    }
                    OptionRow {
                        id: tillRow
                        objectName: "tillCodeRow"
                        visible: page.model.tillShown
                        iconSource: "qrc:/assets/icons/receipt.svg"
                        title: "Till"
                        subtitle: page.model.tillSubtitle
                        onClicked: page.model.openTillSettings()
                        KeyNavigation.up: editRow
                        KeyNavigation.down: themeRow
                    }
                    OptionRow {
                        id: themeRow
                        objectName: "themeRow"
                        iconSource: AppTheme.dark ? "qrc:/assets/icons/moon.svg" : "qrc:/assets/icons/sun.svg"
                        title: "App Theme"
                        subtitle: page.model.themeLabel
                        onClicked: page.model.chooseTheme()
                        KeyNavigation.up: tillRow.visible ? tillRow : editRow
                        KeyNavigation.down: updateRow
                    }
                    OptionRow {
                        id: updateRow
                        objectName: "updateAlertsRow"
                        iconSource: "qrc:/assets/icons/restart.svg"
                        title: "App Update Alerts"
                        subtitle: "Show a popup when a new app version is available"
                        showArrow: false
                        onClicked: page.model.setAutoUpdate(!page.model.autoUpdateEnabled)
                        KeyNavigation.up: themeRow
                        KeyNavigation.down: settingsRow
                        Switch {
                            objectName: "updateAlertsSwitch"
                            focusPolicy: Qt.NoFocus
                            checked: page.model.autoUpdateEnabled
                            enabled: !page.model.savingPreference
                            // The holder decides: the switch shows what it reports.
                            onToggled: { page.model.setAutoUpdate(checked); checked = Qt.binding(() => page.model.autoUpdateEnabled) }
                        }
                    }
                    OptionRow {
                        id: settingsRow
                        objectName: "settingsRow"
                        iconSource: "qrc:/assets/icons/category.svg"
                        title: "Settings"
                        subtitle: "Printer and cash drawer"
                        onClicked: page.model.openSettings()
                        KeyNavigation.up: updateRow
                        KeyNavigation.down: notificationsRow
                    }
                    OptionRow {
                        id: notificationsRow
                        iconSource: "qrc:/assets/icons/bell.svg"
                        title: "Notifications"
                        KeyNavigation.up: settingsRow
                        KeyNavigation.down: logoutRow
                    }
                    Rectangle { Layout.fillWidth: true; Layout.leftMargin: 12; Layout.rightMargin: 12; height: 1; color: AppTheme.divider }
                    OptionRow {
                        id: logoutRow
                        objectName: "logoutRow"
                        iconSource: "qrc:/assets/icons/logout.svg"
                        tint: AppTheme.error
                        danger: true
                        title: "Logout"
                        enabled: !page.model.signingOut
                        onClicked: page.model.logout()
                        KeyNavigation.up: notificationsRow
                    }
                }
            }
        }
    }
}
