#pragma once
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>

class KeyValueStore;
class MessageBar;
class OrderProvider;

// This counter's own settings: its till code, which names its invoice and credit-note series
// ("A" gives A/2026-27/00042 and A-CN/26-27/0007). The owner sets it; a cashier sees it.
class TillSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the profile screen")
    Q_PROPERTY(QString tillCode READ tillCode WRITE setTillCode NOTIFY changed)
    Q_PROPERTY(bool editable READ editable CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString nextInvoice READ nextInvoice NOTIFY changed)
    Q_PROPERTY(QString nextCreditNote READ nextCreditNote NOTIFY changed)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(bool numbered READ numbered CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    // `editable`: the owner is signed in. `registered`: the shop numbers its bills, so a new
    // code's series is continued from the backend's last numbers.
    TillSettingsModel(KeyValueStore *prefs, OrderProvider *orders, MessageBar *messages, bool editable, bool registered,
                      QDate today, QObject *parent = nullptr);

    QString tillCode() const { return m_code; }
    void setTillCode(const QString &code);
    bool editable() const { return m_editable; }
    QString error() const { return m_error; }
    // The numbers the typed code's series would take next; empty while it is not a code.
    QString nextInvoice() const;
    QString nextCreditNote() const;
    QString note() const;
    // The shop numbers its bills (it is registered for GST): the next numbers are worth showing.
    bool numbered() const { return m_registered; }
    bool saving() const { return m_saving; }

    // Keeps a valid code and goes on with its series; `saved` when done.
    Q_INVOKABLE void save() { saveAsync(); }
    QCoro::Task<bool> saveAsync();

signals:
    void changed();
    void saved();

private:
    KeyValueStore *m_prefs;
    QPointer<OrderProvider> m_orders;
    QPointer<MessageBar> m_messages;
    bool m_editable;
    bool m_registered;
    QDate m_today;
    QString m_code;
    QString m_error;
    bool m_saving = false;
};
