import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Every shop owner on the platform, page after page as the list is scrolled. Arrows move,
// Enter opens the details.
Item {
    id: directory
    required property SuperAdminConsoleModel model
    readonly property real columnWidth: Math.min(width - 48, 1100)
    signal detailsRequested(int row)

    // The list may be hidden while the section fades in or the first page loads; it takes
    // the focus as soon as it shows.
    property bool focusPending: false
    function focusList() {
        if (list.visible)
            list.forceActiveFocus()
        else
            focusPending = true
    }
    readonly property bool listShown: list.visible
    onListShownChanged: {
        if (listShown && focusPending) {
            focusPending = false
            list.forceActiveFocus()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: directory.model.directoryLoading
        visible: running
    }

    ColumnLayout {
        visible: !directory.model.directoryLoading
        x: (directory.width - directory.columnWidth) / 2
        y: 24
        width: directory.columnWidth
        height: directory.height - 48
        spacing: 8
        Label {
            text: "Admins Directory"
            font: AppTheme.displayMedium
            color: AppTheme.textMain
        }
        Label {
            text: "Detailed overview of all store owners registered on the platform."
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            Layout.bottomMargin: 12
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 18
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.divider
            clip: true
            Label {
                anchors.centerIn: parent
                visible: list.count === 0 && !directory.model.hasMoreOwners
                text: "No store owners registered yet."
                font: AppTheme.bodyLarge
                color: AppTheme.textSecondary
            }
            ListView {
                id: list
                objectName: "ownerList"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: directory.model.owners
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: false
                currentIndex: 0
                // A reload empties the list and leaves no current row; keys act on the first again.
                onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0
                ScrollBar.vertical: ScrollBar { }
                Keys.onReturnPressed: if (currentIndex >= 0) directory.detailsRequested(currentIndex)
                Keys.onEnterPressed: if (currentIndex >= 0) directory.detailsRequested(currentIndex)
                delegate: Rectangle {
                    id: owner
                    required property int row
                    required property string name
                    required property string email
                    required property string shopType
                    required property string initial
                    readonly property bool current: list.activeFocus && list.currentIndex === row
                    width: ListView.view.width
                    height: 76
                    color: current ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.16 : 0.07) : "transparent"
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider; visible: owner.row < list.count - 1 || directory.model.hasMoreOwners }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 20
                        anchors.rightMargin: 16
                        spacing: 14
                        Rectangle {
                            implicitWidth: 44
                            implicitHeight: 44
                            radius: 22
                            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.25 : 0.12)
                            Label {
                                anchors.centerIn: parent
                                text: owner.initial
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 18
                                font.weight: Font.Bold
                                color: AppTheme.primary
                            }
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Label {
                                text: owner.name
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: AppTheme.textMain
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Label {
                                text: owner.email
                                font: AppTheme.bodyMedium
                                color: AppTheme.textSecondary
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                        Rectangle {
                            visible: directory.width > 520
                            implicitWidth: chip.implicitWidth + 20
                            implicitHeight: 26
                            radius: 13
                            color: Qt.rgba(AppTheme.tone("blue").r, AppTheme.tone("blue").g, AppTheme.tone("blue").b, AppTheme.dark ? 0.22 : 0.1)
                            Label {
                                id: chip
                                anchors.centerIn: parent
                                text: owner.shopType
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: AppTheme.tone("blue")
                            }
                        }
                        Button {
                            objectName: "ownerDetailsButton"
                            text: "Details"
                            flat: true
                            focusPolicy: Qt.NoFocus
                            onClicked: directory.detailsRequested(owner.row)
                            background: Rectangle { radius: 10; color: "transparent"; border.width: 1; border.color: AppTheme.divider }
                        }
                    }
                }
                // The next page while there is one: it is asked for when this row comes into view.
                footer: Item {
                    width: list.width
                    height: directory.model.hasMoreOwners ? 64 : 0
                    visible: directory.model.hasMoreOwners
                    onVisibleChanged: if (visible) directory.model.loadMore()
                    Component.onCompleted: if (visible) directory.model.loadMore()
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        running: parent.visible && !directory.model.pageFailed
                        visible: running
                    }
                    RowLayout {
                        anchors.centerIn: parent
                        visible: directory.model.pageFailed
                        spacing: 12
                        Label { text: "More store owners could not be loaded."; font: AppTheme.bodyMedium; color: AppTheme.error }
                        Button { objectName: "retryPageButton"; text: "Retry"; flat: true; onClicked: directory.model.retryPage() }
                    }
                }
                onAtYEndChanged: if (atYEnd && directory.model.hasMoreOwners) directory.model.loadMore()
            }
        }
    }
}
