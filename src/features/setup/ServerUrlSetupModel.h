#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include <QCoro/QCoroTask>

class Navigator;

// The first-start form: the backend address, normalised, checked and stored.
class ServerUrlSetupModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initialAddress READ initialAddress CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    explicit ServerUrlSetupModel(QObject *parent = nullptr);

    QString initialAddress() const;
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    // The field's own check (empty value).
    Q_INVOKABLE QString validate(const QString &text) const;
    Q_INVOKABLE void save(const QString &text);
    QCoro::Task<void> saveAsync(QString text);

private:
    bool m_busy = false;
    QString m_errorText;
};
