import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// First start: where the shop's backend lives.
Page {
    id: page
    objectName: "ServerUrlSetupScreen"
    readonly property ServerUrlSetupModel model: ServerUrlSetupModel { }
    background: Rectangle { color: AppTheme.pageBackground }

    function submit() { page.model.save(address.text) }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(column.implicitHeight + 64, height)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(400, page.width - 48)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(32, (parent.height - implicitHeight) / 2)
            spacing: 16

            Label {
                text: "Server Configuration"
                font: AppTheme.displayLarge
                color: AppTheme.textMain
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
            }
            Label {
                text: "Enter your backend server URL"
                font: AppTheme.bodyLarge
                color: AppTheme.textSecondary
                Layout.bottomMargin: 16
            }
            SpaciousTextField {
                id: address
                objectName: "serverUrlField"
                hint: "Server URL (e.g. 192.168.1.10:3000)"
                icon: "qrc:/assets/icons/globe.svg"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                text: page.model.initialAddress
                onAccepted: page.submit()
                Component.onCompleted: { forceActiveFocus(); selectAll() }
            }
            Rectangle {
                objectName: "errorBox"
                visible: page.model.errorText.length > 0
                Layout.fillWidth: true
                implicitHeight: errorRow.implicitHeight + 24
                radius: 12
                color: AppTheme.errorBoxBackground
                RowLayout {
                    id: errorRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    Image { source: "qrc:/assets/icons/error.svg"; sourceSize.width: 40; sourceSize.height: 40; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
                    Label {
                        objectName: "errorText"
                        Layout.fillWidth: true
                        text: page.model.errorText
                        color: AppTheme.error
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodyMedium
                    }
                }
            }
            PrimaryButton {
                objectName: "continueButton"
                text: "Continue"
                busy: page.model.busy
                handler: page.submit
                Layout.topMargin: 8
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 16
                implicitHeight: help.implicitHeight + 32
                radius: 12
                color: AppTheme.helpBoxBackground
                ColumnLayout {
                    id: help
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 6
                    Label { text: "Format:"; font.family: AppTheme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold; color: AppTheme.textMain }
                    Repeater {
                        model: ["• Host only: 192.168.1.10:3000", "• With scheme: http://192.168.1.10:3000",
                                "• Localhost: http://localhost:3000", "• Remote: http://pos.example.com:3000"]
                        Label {
                            required property string modelData
                            text: modelData
                            font: AppTheme.bodyMedium
                            color: AppTheme.textSecondary
                        }
                    }
                }
            }
        }
    }
}
