import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// A headline figure that counts up from 0 to its value.
Rectangle {
    id: card
    required property SalesSummaryModel model
    property string title
    property string glyph
    property real value
    property bool money: true
    property color accent: AppTheme.tone("green")
    property real shown: 0
    implicitHeight: 116
    radius: 18
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider

    // The target is set here, not bound: a binding on "to" may update after this handler
    // and the count would run to the old value.
    function countUpTo(target: real) {
        countUp.to = target
        countUp.restart()
    }
    onValueChanged: countUpTo(value)
    Component.onCompleted: countUpTo(value)
    NumberAnimation {
        id: countUp
        target: card
        property: "shown"
        from: 0
        duration: 650
        easing.type: Easing.OutCubic
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 6
        RowLayout {
            spacing: 10
            Rectangle {
                implicitWidth: 32
                implicitHeight: 32
                radius: 16
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, AppTheme.dark ? 0.22 : 0.12)
                Glyph { anchors.centerIn: parent; glyph: card.glyph; size: 16; color: card.accent }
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
            text: (card.money ? "₹" : "") + card.model.grouped(card.shown)
            font.family: AppTheme.fontFamily
            font.pixelSize: 26
            font.weight: Font.Bold
            color: card.accent
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
    }
}
