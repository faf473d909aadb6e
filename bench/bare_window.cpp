// The yardstick for quivo's start-up: a bare Qt Quick Controls (Material) window with one label,
// shown the way quivo shows its window. Prints "first-frame" once drawn, then quits.
#include <QApplication>
#include <QFile>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QTemporaryDir dir;
    QFile qml(dir.filePath(QStringLiteral("Bare.qml")));
    if (!qml.open(QIODevice::WriteOnly))
        return 1;
    qml.write("import QtQuick\nimport QtQuick.Controls\n"
              "Page { Label { anchors.centerIn: parent; text: \"Bare\" } }\n");
    qml.close();

    QQuickView window;
    window.setTitle(QStringLiteral("bare"));
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setGeometry(10, 10, 1280, 720);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [] {
            std::printf("first-frame\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        },
        Qt::SingleShotConnection);
    window.setSource(QUrl::fromLocalFile(qml.fileName()));
    window.show();
    return app.exec();
}
