import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The account editor. Opens in the name field; Enter moves on and submits from the last field;
// Ctrl+S saves; Escape goes back. A failed save keeps what was typed.
Page {
    id: page
    objectName: "EditProfileScreen"
    readonly property EditProfileScreenModel model: EditProfileScreenModel { }
    background: Rectangle { color: AppTheme.pageBackground }

    StackView.onActivated: nameField.forceActiveFocus()
    Keys.onEscapePressed: page.model.cancel()
    Shortcut { sequence: "Ctrl+S"; enabled: InputScope.active; onActivated: page.model.submit() }

    header: PageHeader {
        title: "Edit Profile"
        showBack: true
        onBackClicked: page.model.cancel()
    }

    footer: Rectangle {
        implicitHeight: 88
        color: AppTheme.pageBackground
        PrimaryButton {
            id: saveButton
            objectName: "saveProfileButton"
            anchors.fill: parent
            anchors.margins: 16
            anchors.leftMargin: Math.max(16, (parent.width - 640) / 2)
            anchors.rightMargin: Math.max(16, (parent.width - 640) / 2)
            text: page.model.saveLabel
            busy: page.model.saving
            handler: page.model.saving ? null : function() { page.model.submit() }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 640)
            x: (parent.width - width) / 2
            y: 16
            spacing: 14

            // Header card: follows the fields as the user types.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight + 40
                radius: 20
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppTheme.dark ? "#16324A" : "#134C75" }
                    GradientStop { position: 1; color: AppTheme.dark ? "#1E4A66" : "#2C7FB0" }
                }
                RowLayout {
                    id: card
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 16
                    Rectangle {
                        Layout.preferredWidth: 64; Layout.preferredHeight: 64
                        radius: 32
                        color: "white"
                        Label {
                            objectName: "initialsBadge"
                            anchors.centerIn: parent
                            text: page.model.initials
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 24
                            font.weight: Font.Bold
                            color: "#134C75"
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            objectName: "displayName"
                            Layout.fillWidth: true
                            text: page.model.displayName
                            font: AppTheme.titleLarge
                            color: "white"
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: page.model.displayEmail
                            font: AppTheme.bodyMedium
                            color: "#DDEBF5"
                            elide: Text.ElideRight
                        }
                        Flow {
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            spacing: 8
                            Repeater {
                                model: [page.model.rolePill, page.model.shopTypePill]
                                delegate: Rectangle {
                                    required property string modelData
                                    implicitWidth: pillText.implicitWidth + 20
                                    implicitHeight: 24
                                    radius: 12
                                    color: Qt.rgba(1, 1, 1, 0.18)
                                    Label {
                                        id: pillText
                                        anchors.centerIn: parent
                                        text: parent.modelData
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 12
                                        font.weight: Font.DemiBold
                                        color: "white"
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                text: "Keep your account details current so invoices, reports, and business info stay accurate."
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
                wrapMode: Text.WordWrap
            }

            Label { Layout.topMargin: 6; text: "Personal Details"; font: AppTheme.titleLarge; color: AppTheme.textMain }
            Label {
                Layout.fillWidth: true
                text: "These details appear across your account."
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
                wrapMode: Text.WordWrap
            }
            SpaciousTextField {
                id: nameField
                objectName: "profileNameField"
                hint: "Full Name"
                icon: "qrc:/assets/icons/person.svg"
                text: page.model.name
                errorText: page.model.nameError
                onEdited: (t) => page.model.name = t
                onAccepted: emailField.forceActiveFocus()
            }
            SpaciousTextField {
                id: emailField
                objectName: "profileEmailField"
                hint: "Email Address"
                icon: "qrc:/assets/icons/mail.svg"
                inputMethodHints: Qt.ImhEmailCharactersOnly
                text: page.model.email
                errorText: page.model.emailError
                onEdited: (t) => page.model.email = t
                onAccepted: phoneField.forceActiveFocus()
            }
            SpaciousTextField {
                id: phoneField
                objectName: "profilePhoneField"
                hint: "Phone Number"
                icon: "qrc:/assets/icons/phone.svg"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: page.model.phone
                onEdited: (t) => page.model.phone = t
                onAccepted: page.model.submit()
            }

            Label { Layout.topMargin: 10; text: "Business Details"; font: AppTheme.titleLarge; color: AppTheme.textMain }
            Label {
                Layout.fillWidth: true
                text: "Used to personalize your workspace and account setup."
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
                wrapMode: Text.WordWrap
            }
            ComboBox {
                id: shopType
                objectName: "shopTypeCombo"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                model: page.model.shopTypes
                currentIndex: page.model.shopTypeIndex
                displayText: currentIndex < 0 ? "Shop Type" : currentText
                onActivated: (index) => page.model.shopType = textAt(index)
                Keys.onReturnPressed: popup.visible ? popup.close() : page.model.submit()
                KeyNavigation.tab: saveButton
            }
            Label {
                visible: page.model.shopTypeError.length > 0
                Layout.leftMargin: 20
                text: page.model.shopTypeError
                color: AppTheme.error
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
        }
    }
}
