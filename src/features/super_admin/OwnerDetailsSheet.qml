import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quivo

// One shop owner's figures, sliding up from the bottom. Escape closes it.
Popup {
    id: sheet
    property var details: ({})
    parent: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(parent ? parent.width : 560, 560)
    height: Math.min(content.implicitHeight + 48, (parent ? parent.height : 800) * 0.7)
    x: ((parent ? parent.width : width) - width) / 2
    y: (parent ? parent.height : height) - height
    padding: 0
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    background: Rectangle {
        color: AppTheme.surface
        radius: 24
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 24; color: AppTheme.surface }
    }
    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 220; easing.type: Easing.OutCubic } }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        ColumnLayout {
            id: content
            x: 24
            y: 12
            width: sheet.width - 48
            spacing: 12
            Rectangle { Layout.alignment: Qt.AlignHCenter; implicitWidth: 44; implicitHeight: 5; radius: 3; color: AppTheme.divider }
            RowLayout {
                spacing: 16
                Layout.topMargin: 8
                Rectangle {
                    implicitWidth: 56
                    implicitHeight: 56
                    radius: 28
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, AppTheme.dark ? 0.25 : 0.12)
                    Label {
                        anchors.centerIn: parent
                        text: sheet.details.initial || ""
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 22
                        font.weight: Font.Bold
                        color: AppTheme.primary
                    }
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        objectName: "ownerDetailsName"
                        text: sheet.details.name || ""
                        font: AppTheme.titleLarge
                        color: AppTheme.textMain
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: sheet.details.email || ""
                        font: AppTheme.bodyMedium
                        color: AppTheme.textSecondary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
            Label {
                Layout.topMargin: 8
                text: "Store Metrics Overview"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: AppTheme.textMain
            }
            Repeater {
                model: sheet.details.rows || []
                delegate: Rectangle {
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: 56
                    radius: 12
                    color: AppTheme.pageBackground
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        Glyph { glyph: modelData.glyph; size: 20; color: AppTheme.primary }
                        Label {
                            text: modelData.label
                            font: AppTheme.bodyMedium
                            color: AppTheme.textSecondary
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                        }
                        Label {
                            text: modelData.value
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: AppTheme.textMain
                        }
                    }
                }
            }
        }
    }
}
