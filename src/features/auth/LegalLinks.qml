import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

RowLayout {
    id: links
    property var model
    Layout.alignment: Qt.AlignHCenter
    spacing: 8
    Repeater {
        model: [["Privacy Policy", "openPrivacyPolicy"], ["Terms & Conditions", "openTerms"]]
        TextLinkButton {
            objectName: modelData[1]
            text: modelData[0]
            textSize: 12
            textWeight: Font.Normal
            textColor: AppTheme.textSecondary
            onClicked: links.model[modelData[1]]()
        }
    }
}
