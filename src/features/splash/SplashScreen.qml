import QtQuick
import QtQuick.Controls
import Quivo
import Quivo.Core

// The logo for two seconds while the stored session is restored.
Page {
    id: page
    objectName: "SplashScreen"
    property bool storedAuthenticated: false
    readonly property var model: App.model("SplashModel", page)
    background: Rectangle { color: "white" }

    Image {
        anchors.centerIn: parent
        source: "qrc:/assets/images/logo.png"
        width: 200
        height: 200
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    Component.onCompleted: {
        model.storedAuthenticated = storedAuthenticated
        Qt.callLater(model.firstFrameShown)
    }
    StackView.onRemoved: model.leave()
}
