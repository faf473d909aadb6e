pragma Singleton
import QtQuick
import Quivo

// The light and dark palettes and text styles of the application.
QtObject {
    readonly property bool dark: App.theme.dark

    readonly property color pageBackground: dark ? "#0B0F14" : "#F4F7FB"
    readonly property color primary: dark ? "#4CB1DE" : "#134C75"
    readonly property color textOnPrimary: dark ? "#0B0F14" : "#FFFFFF"
    readonly property color secondary: dark ? "#134C75" : "#4CB1DE"
    readonly property color textOnSecondary: "#FFFFFF"
    readonly property color error: dark ? "#CF6679" : "#B00020"
    readonly property color textOnError: dark ? "#000000" : "#FFFFFF"
    readonly property color surface: dark ? "#121823" : "#FFFFFF"
    readonly property color textOnSurface: dark ? "#ECEFF4" : "#0F1720"
    readonly property color background: dark ? "#121212" : "#FFFFFF"
    readonly property color textOnBackground: dark ? "#FFFFFF" : "#000000"
    readonly property color textMain: dark ? "#ECEFF4" : "#0F1720"
    readonly property color textSecondary: dark ? "#9AA4B2" : "#5F6C7B"
    readonly property color inputFill: dark ? "#121823" : "#FFFFFF"
    readonly property color disabled: dark ? "#5C6672" : "#A3ADB8"
    readonly property color divider: dark ? "#243040" : "#DCE3EB"
    readonly property color success: dark ? "#4CAF7A" : "#2E7D32"
    readonly property color errorBoxBackground: dark ? "#3A1C22" : "#FDECEE"
    readonly property color helpBoxBackground: dark ? "#121C28" : "#E8F1F8"

    // Status colours by name (the screen models name them), readable on either palette.
    function tone(name) {
        switch (name) {
        case "green": return dark ? "#66BB6A" : "#2E7D32"
        case "orange": return dark ? "#FFB74D" : "#E65100"
        case "red": return dark ? "#EF5350" : "#C62828"
        case "blue": return dark ? "#64B5F6" : "#1565C0"
        case "bluegrey": return dark ? "#90A4AE" : "#546E7A"
        case "purple": return dark ? "#CE93D8" : "#6A1B9A"
        default: return dark ? "#9E9E9E" : "#757575"
        }
    }

    readonly property string fontFamily: "Inter"
    readonly property font displayLarge: Qt.font({ family: fontFamily, pixelSize: 32, weight: Font.Bold, letterSpacing: -0.5 })
    readonly property font displayMedium: Qt.font({ family: fontFamily, pixelSize: 24, weight: Font.DemiBold, letterSpacing: -0.3 })
    readonly property font titleLarge: Qt.font({ family: fontFamily, pixelSize: 20, weight: Font.DemiBold })
    readonly property font bodyLarge: Qt.font({ family: fontFamily, pixelSize: 16 })
    readonly property font bodyMedium: Qt.font({ family: fontFamily, pixelSize: 14 })
    readonly property real bodyLineHeight: 1.5
}
