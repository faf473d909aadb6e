import QtQuick
import QtQuick.Controls
import Quivo

// Routes platform operators to the console and everyone else to the dashboard.
Page {
    id: page
    objectName: "AppHomeScreen"
    background: null
    Loader {
        anchors.fill: parent
        source: App.homePageUrl(App.auth.isSuperAdmin)
    }
}
