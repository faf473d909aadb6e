import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Installed version, the newest published Windows build and its download. Keyboard: F5
// reloads, Enter on "Download Windows" downloads, Escape goes back. Also shown as a section
// of another screen (embedded): no back arrow, its keys only while `shown`, Escape asks to go
// back.
Page {
    id: page
    objectName: "AppInfoScreen"
    readonly property AppInfoScreenModel model: AppInfoScreenModel { }
    property bool embedded: false
    property bool shown: true
    signal backRequested()
    property bool started: false
    background: Rectangle { color: AppTheme.pageBackground }

    component InfoCard: Rectangle {
        id: infoCard
        property url icon
        property color tint: AppTheme.primary
        property string heading
        property string body
        default property alias trailing: slot.data
        Layout.fillWidth: true
        implicitHeight: Math.max(72, row.implicitHeight + 32)
        radius: 16
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.divider
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 16
            spacing: 14
            Rectangle {
                Layout.preferredWidth: 44; Layout.preferredHeight: 44
                radius: 12
                color: Qt.rgba(infoCard.tint.r, infoCard.tint.g, infoCard.tint.b, AppTheme.dark ? 0.22 : 0.12)
                Image { anchors.centerIn: parent; source: infoCard.icon; width: 24; height: 24; sourceSize: Qt.size(48, 48) }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { Layout.fillWidth: true; text: infoCard.heading; font: AppTheme.bodyMedium; color: AppTheme.textSecondary; wrapMode: Text.WordWrap }
                Label { Layout.fillWidth: true; text: infoCard.body; font.family: AppTheme.fontFamily; font.pixelSize: 18; font.weight: Font.DemiBold; color: AppTheme.textMain; wrapMode: Text.WordWrap }
            }
            RowLayout { id: slot }
        }
    }


    StackView.onActivated: activate()
    Component.onCompleted: if (embedded) Qt.callLater(activate)
    onShownChanged: if (embedded && shown) activate()
    function activate() {
        if (!started) {
            started = true
            model.start()
        }
        focusFirst()
    }
    readonly property bool showing: embedded ? shown : StackView.status === StackView.Active
    function back() { if (embedded) backRequested(); else App.navigator.pop() }
    function focusFirst() {
        (downloadButton.visible && downloadButton.enabled ? downloadButton : refreshButton).forceActiveFocus()
    }
    // While loading, the content is hidden and reload disabled; once the build is known the
    // focus goes to its download (after the bindings have settled).
    readonly property bool ready: !model.loading
    onReadyChanged: if (ready && showing) Qt.callLater(page.focusFirst)
    Keys.onEscapePressed: page.back()
    Shortcut { sequence: "F5"; enabled: InputScope.active && page.shown; onActivated: if (!page.model.loading) page.model.reload() }

    header: PageHeader {
        title: "App Info"
        showBack: !page.embedded
        onBackClicked: page.back()
        ToolButton {
            id: refreshButton
            objectName: "refreshButton"
            enabled: !page.model.loading
            icon.source: "qrc:/assets/icons/restart.svg"
            icon.color: AppTheme.textMain
            ToolTip.visible: hovered
            ToolTip.text: "Reload (F5)"
            onClicked: page.model.reload()
        }
    }

    BusyIndicator { anchors.centerIn: parent; running: page.model.loading; visible: running }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !page.model.loading
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        onDragEnded: if (contentY < -80) page.model.reload()

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 680)
            x: (parent.width - width) / 2
            y: 16
            spacing: 12

            InfoCard {
                objectName: "currentVersionCard"
                icon: "qrc:/assets/icons/info.svg"
                heading: "Current App Version"
                body: page.model.currentVersionText
            }
            InfoCard {
                objectName: "latestVersionCard"
                icon: page.model.hasUpdate ? "qrc:/assets/icons/trending.svg" : "qrc:/assets/icons/check.svg"
                tint: page.model.hasUpdate ? AppTheme.tone("orange") : AppTheme.success
                heading: "Latest Available Version"
                body: page.model.latestVersionText
                Button {
                    id: downloadButton
                    objectName: "downloadWindowsButton"
                    visible: page.model.hasLatest
                    enabled: !page.model.downloading
                    highlighted: true
                    text: "Download Windows"
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: page.model.download()
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 24; height: 24
                        running: page.model.downloading
                        visible: running
                    }
                }
            }
            Rectangle {
                objectName: "statusCard"
                Layout.fillWidth: true
                implicitHeight: status.implicitHeight + 32
                radius: 16
                color: page.model.hasUpdate ? AppTheme.helpBoxBackground : AppTheme.surface
                border.width: 1
                border.color: AppTheme.divider
                Label {
                    id: status
                    anchors.fill: parent
                    anchors.margins: 16
                    text: page.model.statusText
                    font: AppTheme.bodyMedium
                    color: AppTheme.textMain
                    wrapMode: Text.WordWrap
                }
            }
            Rectangle {
                objectName: "errorCard"
                visible: page.model.errorText.length > 0
                Layout.fillWidth: true
                implicitHeight: errorLabel.implicitHeight + 32
                radius: 16
                color: AppTheme.errorBoxBackground
                border.width: 1
                border.color: AppTheme.error
                Label {
                    id: errorLabel
                    anchors.fill: parent
                    anchors.margins: 16
                    text: page.model.errorText
                    font: AppTheme.bodyMedium
                    color: AppTheme.error
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
