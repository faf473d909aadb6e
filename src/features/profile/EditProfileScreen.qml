import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// The account editor. Opens in the name field; Enter moves on (to the shop's details, for the
// owner) and submits from the last field; Ctrl+S saves; Escape goes back. A failed save keeps
// what was typed. A cashier sees the owner's shop details without being able to change them.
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
        objectName: "profileEditFlick"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar { }

        // The field that takes the keyboard comes into view as Tab and Enter walk the form
        // (the shop's details lie below the fold).
        function reveal(item) {
            let field = item
            while (field && field.parent !== column && field.parent !== shopSection)
                field = field.parent
            if (!field)
                return
            const y = column.y + field.mapToItem(column, 0, 0).y
            const top = y - 16
            const bottom = y + field.height + 16
            if (top < contentY)
                contentY = Math.max(0, top)
            else if (bottom > contentY + height)
                contentY = Math.max(0, Math.min(contentHeight - height, bottom - height))
        }
        Connections {
            target: page.Window.window
            function onActiveFocusItemChanged() { flick.reveal(page.Window.activeFocusItem) }
        }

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
                onAccepted: shopType.forceActiveFocus()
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
                Keys.onReturnPressed: popup.visible ? popup.close()
                                                    : (page.model.shopEditable ? legalNameField.forceActiveFocus()
                                                                               : page.model.submit())
                KeyNavigation.tab: page.model.shopEditable ? legalNameField.input : saveButton
            }
            Label {
                visible: page.model.shopTypeError.length > 0
                Layout.leftMargin: 20
                text: page.model.shopTypeError
                color: AppTheme.error
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }

            // The platform operator has no shop.
            ColumnLayout {
                id: shopSection
                Layout.fillWidth: true
                Layout.topMargin: 10
                spacing: 14
                visible: page.model.showsShop
                Label { text: "Shop Details"; font: AppTheme.titleLarge; color: AppTheme.textMain }
                Label {
                    objectName: "shopDetailsNote"
                    Layout.fillWidth: true
                    text: page.model.shopEditable
                          ? "Printed on your tax invoices and used for UPI payments. Leave GSTIN empty if the shop is not registered."
                          : "Set by the shop owner; printed on the shop's tax invoices."
                    font: AppTheme.bodyMedium
                    color: AppTheme.textSecondary
                    wrapMode: Text.WordWrap
                }
                SpaciousTextField {
                    id: legalNameField
                    objectName: "shopLegalNameField"
                    hint: "Legal Name"
                    icon: "qrc:/assets/icons/store.svg"
                    readOnly: !page.model.shopEditable
                    text: page.model.shopLegalName
                    onEdited: (t) => page.model.shopLegalName = t
                    onAccepted: addressField.forceActiveFocus()
                }
                SpaciousTextField {
                    id: addressField
                    objectName: "shopAddressField"
                    hint: "Address"
                    icon: "qrc:/assets/icons/globe.svg"
                    readOnly: !page.model.shopEditable
                    text: page.model.shopAddress
                    onEdited: (t) => page.model.shopAddress = t
                    onAccepted: stateCombo.forceActiveFocus()
                }
                ComboBox {
                    id: stateCombo
                    objectName: "shopStateCombo"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    enabled: page.model.shopEditable
                    model: page.model.stateChoices
                    currentIndex: page.model.shopStateIndex
                    displayText: currentIndex <= 0 ? "State" : currentText
                    onActivated: (index) => page.model.shopStateIndex = index
                    Keys.onReturnPressed: popup.visible ? popup.close() : gstinField.forceActiveFocus()
                    KeyNavigation.tab: gstinField.input
                }
                SpaciousTextField {
                    id: gstinField
                    objectName: "shopGstinField"
                    hint: "GSTIN (Optional)"
                    icon: "qrc:/assets/icons/document.svg"
                    readOnly: !page.model.shopEditable
                    inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                    text: page.model.gstin
                    errorText: page.model.gstinError
                    onEdited: (t) => page.model.gstin = t
                    onAccepted: upiField.forceActiveFocus()
                }
                SpaciousTextField {
                    id: upiField
                    objectName: "shopUpiIdField"
                    hint: "UPI ID (Optional)"
                    icon: "qrc:/assets/icons/payment.svg"
                    readOnly: !page.model.shopEditable
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    text: page.model.upiId
                    errorText: page.model.upiIdError
                    onEdited: (t) => page.model.upiId = t
                    onAccepted: payeeField.forceActiveFocus()
                }
                SpaciousTextField {
                    id: payeeField
                    objectName: "shopPayeeNameField"
                    hint: "Payee Name (Optional)"
                    icon: "qrc:/assets/icons/person.svg"
                    readOnly: !page.model.shopEditable
                    text: page.model.upiPayeeName
                    onEdited: (t) => page.model.upiPayeeName = t
                    onAccepted: page.model.submit()
                    nextTab: saveButton
                }
            }
        }
    }
}
