import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quivo

RowLayout {
    id: links
    required property AuthScreenModel model
    Layout.alignment: Qt.AlignHCenter
    spacing: 8
    Repeater {
        model: [["Privacy Policy", "openPrivacyPolicy"], ["Terms & Conditions", "openTerms"]]
        TextLinkButton {
            id: link
            required property var modelData
            required property int index
            objectName: link.modelData[1]
            text: link.modelData[0]
            textSize: 12
            textWeight: Font.Normal
            textColor: AppTheme.textSecondary
            onClicked: link.index === 0 ? links.model.openPrivacyPolicy() : links.model.openTerms()
        }
    }
}
