import QtQuick
import QtQuick.Controls
import Quivo

// The logo for two seconds while the stored session is restored.
Page {
    id: page
    objectName: "SplashScreen"
    readonly property SplashModel model: SplashModel { }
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

    Component.onCompleted: Qt.callLater(model.firstFrameShown)
    StackView.onRemoved: model.leave()
}
