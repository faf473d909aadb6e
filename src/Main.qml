import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quivo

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

    ConnectionBanner { id: connectionBanner; anchors.top: parent.top; width: parent.width }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        anchors.topMargin: connectionBanner.height
        focus: true
    }
    // Keys and scans go to the page on top (or a dialog over it), nowhere else.
    Binding { target: App.input; property: "page"; value: stack.currentItem }

    Connections {
        target: App.navigator
        function onRequested(operation: int, url: url, properties: var) {
            switch (operation) {
            case Navigator.Push: stack.push(url, properties); break
            case Navigator.Replace: stack.replace(stack.currentItem, url, properties); break
            case Navigator.ReplaceAll: stack.replace(null, url, properties); break
            case Navigator.Pop: stack.pop(); break
            }
        }
    }

    DialogLayer {}
    MessageBarView {}

    Component.onCompleted: App.start()
}
