import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quivo
import Quivo.Core

// The root: theme, the page stack driven by the navigator, the message bar and dialogs.
Item {
    id: root
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.pageBackground
    Material.foreground: AppTheme.textMain

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
    }

    Connections {
        target: App.navigator
        function onRequested(operation, url, properties) {
            if (operation === "push")
                stack.push(url, properties)
            else if (operation === "replace")
                stack.replace(stack.currentItem, url, properties)
            else if (operation === "replaceAll")
                stack.replace(null, url, properties)
            else if (operation === "pop")
                stack.pop()
        }
    }

    DialogLayer {}
    MessageBarView {}

    Component.onCompleted: {
        if (App.firstPage === "SplashScreen")
            App.navigator.replaceAll("SplashScreen", { storedAuthenticated: App.storedAuthenticated })
        else
            App.navigator.replaceAll(App.firstPage)
    }
}
