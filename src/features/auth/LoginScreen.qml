import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

// Sign-in with e-mail and password or Google.
Page {
    id: page
    objectName: "LoginScreen"
    readonly property LoginScreenModel model: LoginScreenModel { }
    background: Rectangle { color: AppTheme.pageBackground }
    // Keyboard first: the form opens with the cursor in its first field.
    StackView.onActivated: email.forceActiveFocus()

    function signIn() { page.model.signIn(email.text, password.text) }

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

            Label { text: "Welcome Back"; font: AppTheme.displayLarge; color: AppTheme.textMain }
            Label {
                text: "Sign in to continue to your POS"
                font: AppTheme.bodyLarge
                color: AppTheme.textSecondary
                Layout.bottomMargin: 16
            }
            SpaciousTextField {
                id: email
                objectName: "emailField"
                hint: "Email Address"
                icon: "qrc:/assets/icons/mail.svg"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                errorText: page.model.errorFor("email")
                onAccepted: password.forceActiveFocus()
            }
            SpaciousTextField {
                id: password
                objectName: "passwordField"
                hint: "Password"
                icon: "qrc:/assets/icons/lock.svg"
                obscured: true
                errorText: page.model.errorFor("password")
                onAccepted: if (!page.model.loading) page.signIn()
            }
            PrimaryButton {
                objectName: "signInButton"
                text: "Sign In"
                busy: page.model.loading
                handler: page.signIn
                Layout.topMargin: 8
            }
            OrDivider { Layout.topMargin: 4; Layout.bottomMargin: 4 }
            GoogleButton {
                objectName: "googleButton"
                text: "Sign in with Google"
                onClicked: page.model.googleSignIn()
            }
            TextLinkButton {
                objectName: "forgotPassword"
                Layout.alignment: Qt.AlignHCenter
                text: "Forgot Password?"
                onClicked: page.model.forgotPassword()
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 0
                Label { text: "Don't have an account? "; font: AppTheme.bodyMedium; color: AppTheme.textSecondary }
                TextLinkButton {
                    objectName: "signUpLink"
                    text: "Sign Up"
                    textWeight: Font.DemiBold
                    onClicked: page.model.openRegister()
                }
            }
            LegalLinks { model: page.model }
        }
    }
}
