import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Sales kept on this computer until the server books them. Keyboard: Up/Down move, Enter sends
// a refused sale again, Delete voids a refused or unreadable one (after a question), F5 sends
// the waiting ones now, Escape goes back.
Page {
    id: page
    objectName: "WaitingSalesScreen"
    readonly property WaitingSalesModel model: WaitingSalesModel { }
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: {
        if (list.count > 0 && list.currentIndex < 0)
            list.currentIndex = 0
        list.forceActiveFocus()
    }
    Keys.onEscapePressed: App.navigator.pop()
    Shortcut { sequence: "F5"; enabled: InputScope.active; onActivated: page.model.sendNow() }

    header: PageHeader {
        title: "Waiting Sales"
        showBack: true
        onBackClicked: App.navigator.pop()
        Button {
            objectName: "sendNowButton"
            enabled: page.model.canSendNow
            flat: true
            text: "Send now"
            ToolTip.visible: hovered
            ToolTip.text: "F5"
            onClicked: page.model.sendNow()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        Text {
            objectName: "waitingSummary"
            Layout.fillWidth: true
            text: page.model.summary
            wrapMode: Text.WordWrap
            font: AppTheme.bodyLarge
            color: AppTheme.textMain
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyStateWidget {
                anchors.centerIn: parent
                visible: page.model.empty
                icon: "qrc:/assets/icons/check.svg"
                message: "No sales are waiting."
            }
            ListView {
                id: list
                objectName: "waitingSalesList"
                anchors.fill: parent
                spacing: 8
                clip: true
                model: page.model.rows
                keyNavigationEnabled: true
                ScrollBar.vertical: ScrollBar { }
                Keys.onReturnPressed: page.model.sendAgain(currentIndex)
                Keys.onEnterPressed: page.model.sendAgain(currentIndex)
                Keys.onDeletePressed: page.model.voidSale(currentIndex)
                delegate: Rectangle {
                    id: card
                    required property int index
                    required property string time
                    required property string total
                    required property string customer
                    required property string invoice
                    required property string state
                    required property string message
                    required property bool canSendAgain
                    required property bool canVoid
                    required property bool attention
                    width: ListView.view.width
                    implicitHeight: content.implicitHeight + 24
                    radius: 10
                    color: AppTheme.surface
                    border.width: ListView.isCurrentItem && list.activeFocus ? 2 : 1
                    border.color: ListView.isCurrentItem && list.activeFocus ? AppTheme.primary : AppTheme.divider
                    MouseArea { anchors.fill: parent; onClicked: { list.currentIndex = card.index; list.forceActiveFocus() } }
                    RowLayout {
                        id: content
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                Text { text: card.time; font.bold: true; font.family: AppTheme.fontFamily; color: AppTheme.textMain }
                                Text { text: card.customer; font.family: AppTheme.fontFamily; color: AppTheme.textSecondary; elide: Text.ElideRight; Layout.fillWidth: true }
                            }
                            Text { visible: card.invoice.length > 0; text: card.invoice; font.family: AppTheme.fontFamily; font.pixelSize: 12; color: AppTheme.textSecondary }
                            Text {
                                objectName: "waitingSaleMessage"
                                Layout.fillWidth: true
                                visible: card.message.length > 0
                                text: card.message
                                wrapMode: Text.WordWrap
                                font.family: AppTheme.fontFamily; font.pixelSize: 13
                                color: AppTheme.error
                            }
                        }
                        ColumnLayout {
                            spacing: 2
                            Text { Layout.alignment: Qt.AlignRight; text: card.total; font: AppTheme.bodyLarge; color: AppTheme.textMain }
                            Text {
                                objectName: "waitingSaleState"
                                Layout.alignment: Qt.AlignRight
                                text: card.state
                                font.family: AppTheme.fontFamily; font.pixelSize: 12; font.bold: card.attention
                                color: card.attention ? AppTheme.error : AppTheme.textSecondary
                            }
                        }
                        Button {
                            objectName: "sendAgainButton"
                            visible: card.canSendAgain
                            text: "Send again"
                            ToolTip.visible: hovered
                            ToolTip.text: "Enter"
                            onClicked: page.model.sendAgain(card.index)
                        }
                        Button {
                            objectName: "voidButton"
                            visible: card.canVoid
                            flat: true
                            text: "Void"
                            ToolTip.visible: hovered
                            ToolTip.text: "Delete"
                            onClicked: page.model.voidSale(card.index)
                        }
                    }
                }
            }
        }
    }
}
