import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quivo

// Profile, balance, three statistics and the purchase chart of the last six months.
Flickable {
    id: tab
    required property CustomerDetailModel model
    readonly property var profile: model.profile
    contentHeight: column.implicitHeight + 32
    clip: true
    ScrollBar.vertical: ScrollBar { }
    Keys.onUpPressed: contentY = Math.max(0, contentY - 40)
    Keys.onDownPressed: contentY = Math.min(Math.max(0, contentHeight - height), contentY + 40)

    component Card: Rectangle {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 32
        radius: 12
        color: AppTheme.surface
        border.color: AppTheme.divider
        ColumnLayout { id: inner; anchors.fill: parent; anchors.margins: 16; spacing: 8 }
    }
    component Stat: Rectangle {
        property string label
        property string value
        Layout.fillWidth: true
        implicitHeight: 76
        radius: 12
        color: AppTheme.surface
        border.color: AppTheme.divider
        ColumnLayout {
            anchors.centerIn: parent
            spacing: 4
            Text { Layout.alignment: Qt.AlignHCenter; text: parent.parent.value; color: AppTheme.textMain; font.pixelSize: 18; font.bold: true; font.family: AppTheme.fontFamily }
            Text { Layout.alignment: Qt.AlignHCenter; text: parent.parent.label; color: AppTheme.textSecondary; font.pixelSize: 12; font.family: AppTheme.fontFamily }
        }
    }

    ColumnLayout {
        id: column
        width: Math.min(tab.width - 32, 900)
        x: (tab.width - width) / 2; y: 16
        spacing: 12

        Card {
            RowLayout {
                spacing: 14
                Rectangle {
                    Layout.preferredWidth: 56; Layout.preferredHeight: 56; radius: 28
                    color: AppTheme.helpBoxBackground
                    Text { anchors.centerIn: parent; text: tab.profile.badgeLetter ?? ""; color: AppTheme.primary; font.pixelSize: 22; font.bold: true; font.family: AppTheme.fontFamily }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { objectName: "profileName"; Layout.fillWidth: true; text: tab.profile.name ?? ""; color: AppTheme.textMain; font: AppTheme.titleLarge; elide: Text.ElideRight }
                    Text { text: tab.profile.mobile ?? ""; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { visible: (tab.profile.email ?? "") !== ""; text: tab.profile.email ?? ""; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                    Text { objectName: "profileGstin"; visible: (tab.profile.gstin ?? "") !== ""; text: "GSTIN " + (tab.profile.gstin ?? ""); color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider; visible: address.visible }
            Text { id: address; visible: (tab.profile.address ?? "") !== ""; Layout.fillWidth: true; wrapMode: Text.WordWrap; text: tab.profile.address ?? ""; color: AppTheme.textMain; font.family: AppTheme.fontFamily }
        }

        Card {
            color: tab.profile.hasDebt ? AppTheme.errorBoxBackground : AppTheme.surface
            RowLayout {
                Text { Layout.fillWidth: true; text: tab.profile.balanceLabel ?? ""; color: AppTheme.tone(tab.profile.hasDebt ? "red" : "green"); font.pixelSize: 16; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
                Text { objectName: "balanceText"; text: tab.profile.balanceText ?? ""; color: AppTheme.tone(tab.profile.hasDebt ? "red" : "green"); font.pixelSize: 24; font.bold: true; font.family: AppTheme.fontFamily }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Stat { label: "Total Orders"; value: tab.profile.totalOrders ?? "0" }
            Stat { label: "Total Spent"; value: tab.profile.totalSpent ?? "" }
            Stat { label: "Avg Order"; value: tab.profile.averageOrder ?? "" }
        }

        Card {
            Text { visible: !tab.profile.hasPurchases; text: "No purchase history yet"; color: AppTheme.textSecondary; font.family: AppTheme.fontFamily }
            Text { visible: !!tab.profile.hasPurchases; text: "Purchase Frequency (Last 6 Months)"; color: AppTheme.textMain; font.weight: Font.DemiBold; font.family: AppTheme.fontFamily }
            PurchaseChart {
                visible: !!tab.profile.hasPurchases
                Layout.fillWidth: true
                Layout.preferredHeight: 200
                labels: tab.model.monthLabels
                values: tab.model.monthValues
                maximum: tab.model.chartMax
            }
        }
    }
}
