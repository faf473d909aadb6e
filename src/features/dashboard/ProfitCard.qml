import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// One headline figure: a label with its icon, the amount, and an optional pill below.
Rectangle {
    id: card
    property string title
    property string icon
    property string amount
    property color accent: AppTheme.primary
    property color amountColor: AppTheme.textMain
    property string pill: ""
    radius: 18
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 6
        RowLayout {
            spacing: 10
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, AppTheme.dark ? 0.22 : 0.12)
                Glyph { anchors.centerIn: parent; glyph: card.icon; size: 18; color: card.accent }
            }
            Label {
                text: card.title
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
        Item { Layout.fillHeight: true }
        Label {
            text: card.amount
            font.family: AppTheme.fontFamily
            font.pixelSize: 28
            font.weight: Font.Bold
            color: card.amountColor
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Rectangle {
            visible: card.pill.length > 0
            implicitWidth: pillText.implicitWidth + 20
            implicitHeight: 24
            radius: 12
            color: Qt.rgba(card.amountColor.r, card.amountColor.g, card.amountColor.b, AppTheme.dark ? 0.22 : 0.12)
            Label {
                id: pillText
                anchors.centerIn: parent
                text: card.pill
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: card.amountColor
            }
        }
    }
}
