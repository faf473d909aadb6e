#pragma once
#include <QObject>
class AppState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};
