#pragma once
#include <QObject>
#include <QtQml/qqmlparserstatus.h>
#include <functional>

// Base of every screen model. A screen declares its model in QML; once the screen is built the
// installed wiring hands the model the holders and services it reads. Tests wire models by hand.
class ScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    using Wiring = std::function<void(ScreenModel *)>;
    explicit ScreenModel(QObject *parent = nullptr) : QObject(parent) {}
    static void setWiring(Wiring wiring);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
};
