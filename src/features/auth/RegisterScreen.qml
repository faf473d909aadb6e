import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quivo

// A new shop account.
Page {
    id: page
    objectName: "RegisterScreen"
    readonly property RegisterScreenModel model: RegisterScreenModel { }
    background: Rectangle { color: AppTheme.pageBackground }
    // Keyboard first: the form opens with the cursor in its first field.
    StackView.onActivated: name.forceActiveFocus()

    header: PageHeader {
        transparent: true
        showBack: true
        onBackClicked: page.model.back()
    }

    Keys.onEscapePressed: page.model.back()

    function signUp() { page.model.signUp(name.text, email.text, password.text, confirmation.text) }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 64
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(400, page.width - 48)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            spacing: 16

            Label { text: "Create Account"; font: AppTheme.displayLarge; color: AppTheme.textMain }
            Label { text: "Sign up to get started"; font: AppTheme.bodyLarge; color: AppTheme.textSecondary; Layout.bottomMargin: 8 }
            SpaciousTextField {
                id: name
                onAccepted: shopType.forceActiveFocus()
                objectName: "nameField"
                hint: "Full Name"
                icon: "qrc:/assets/icons/person.svg"
                errorText: page.model.errorFor("name")
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                ComboBox {
                    id: shopType
                    objectName: "shopTypeField"
                    Layout.fillWidth: true
                    implicitHeight: 60
                    model: page.model.shopTypes
                    currentIndex: page.model.shopTypes.indexOf(page.model.shopType)
                    displayText: currentIndex < 0 ? "Select Shop Type" : currentText
                    onActivated: (index) => page.model.shopType = page.model.shopTypes[index]
                    leftPadding: 54
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    Material.foreground: currentIndex < 0 ? AppTheme.textSecondary : AppTheme.textMain
                    background: Rectangle {
                        radius: 12
                        color: AppTheme.inputFill
                        border.width: shopType.activeFocus ? 1.5 : (page.model.errorFor("shopType") ? 1 : 0)
                        border.color: page.model.errorFor("shopType") ? AppTheme.error : AppTheme.primary
                        Image {
                            x: 20; anchors.verticalCenter: parent.verticalCenter
                            source: "qrc:/assets/icons/store.svg"; sourceSize.width: 44; sourceSize.height: 44
                            width: 22; height: 22; opacity: 0.7
                        }
                    }
                }
                Label {
                    visible: page.model.errorFor("shopType") !== ""
                    Layout.leftMargin: 20
                    text: page.model.errorFor("shopType")
                    color: AppTheme.error
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
            SpaciousTextField {
                id: email
                onAccepted: password.forceActiveFocus()
                objectName: "emailField"
                hint: "Email Address"
                icon: "qrc:/assets/icons/mail.svg"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                errorText: page.model.errorFor("email")
            }
            SpaciousTextField {
                id: password
                onAccepted: confirmation.forceActiveFocus()
                objectName: "passwordField"
                hint: "Password"
                icon: "qrc:/assets/icons/lock.svg"
                obscured: true
                errorText: page.model.errorFor("password")
            }
            SpaciousTextField {
                id: confirmation
                objectName: "confirmationField"
                hint: "Confirm Password"
                icon: "qrc:/assets/icons/lock.svg"
                obscured: true
                errorText: page.model.errorFor("confirmation")
                onAccepted: if (!page.model.loading) page.signUp()
            }
            PrimaryButton {
                objectName: "signUpButton"
                text: "Sign Up"
                busy: page.model.loading
                handler: page.signUp
                Layout.topMargin: 8
            }
            OrDivider { Layout.topMargin: 4; Layout.bottomMargin: 4 }
            GoogleButton {
                objectName: "googleButton"
                text: "Sign up with Google"
                onClicked: page.model.googleSignIn()
            }
            LegalLinks { model: page.model }
        }
    }
}
