#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

class AuthProvider;
class CashierProvider;
class DialogHost;
class DisplayRowsModel;
class MessageBar;
class Navigator;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// The owner's cashier accounts: the counts, one card per cashier, create, edit, block or
// unblock and new passwords. Only an owner ("admin") gets anything: every action checks the
// role again, so a cashier who reaches the page some other way can neither read nor change.
class CashierManagementScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool allowed READ allowed NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int active READ active NOTIFY changed)
    Q_PROPERTY(int inactive READ inactive NOTIFY changed)
    Q_PROPERTY(DisplayRowsModel *cashiers READ cashiers CONSTANT)
public:
    explicit CashierManagementScreenModel(QObject *parent = nullptr);

    void setCashiers(CashierProvider *cashiers);
    void setAuth(AuthProvider *auth);

    bool allowed() const;
    // The first load, with nothing to show yet.
    bool loading() const;
    bool busy() const;
    int total() const;
    int active() const;
    int inactive() const { return total() - active(); }
    DisplayRowsModel *cashiers() const { return m_rows; }

    // After the first frame, and on pull-to-refresh.
    Q_INVOKABLE void start() { reloadAsync(); }
    Q_INVOKABLE void refresh() { reloadAsync(); }
    Q_INVOKABLE void addCashier() { formFlow({}); }
    Q_INVOKABLE void editCashier(int row);
    Q_INVOKABLE void changePassword(int row);
    // The card's switch: asks the server; the card keeps the listed value until it answers.
    Q_INVOKABLE void setActive(int row, bool active);
    Q_INVOKABLE void toggleActive(int row);

    QCoro::Task<void> reloadAsync();
    QCoro::Task<void> formFlow(QJsonObject cashier);
    QCoro::Task<void> passwordFlow(QJsonObject cashier);
    QCoro::Task<void> statusFlow(QJsonObject cashier, bool active);

private:
    QJsonObject recordAt(int row) const;
    void rebuild();
    void fail(const QString &text);

    QPointer<CashierProvider> m_holder;
    QPointer<AuthProvider> m_auth;
    DisplayRowsModel *m_rows;
    QSet<QString> m_switching; // ids whose status change is on its way
};

// "Add Cashier" / "Edit Cashier": the fields as typed, their checks, and saving. Stays open
// with the input until a save succeeds; the server's refusal is shown as it came.
class CashierFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the cashier screen")
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY changed)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY changed)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY changed)
    Q_PROPERTY(QString confirm MEMBER m_confirm NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY checked)
    Q_PROPERTY(QString emailError READ emailError NOTIFY checked)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY checked)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY checked)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    // An empty record creates; a record with an "_id" edits that cashier.
    CashierFormModel(CashierProvider *cashiers, MessageBar *messages, const QJsonObject &cashier,
                     QObject *parent = nullptr);
    bool isEdit() const { return !m_id.isEmpty(); }
    QString title() const { return isEdit() ? QStringLiteral("Edit Cashier") : QStringLiteral("Add Cashier"); }
    QString confirmLabel() const { return isEdit() ? QStringLiteral("Save Changes") : QStringLiteral("Create Cashier"); }
    bool saving() const { return m_saving; }
    void setFields(const QString &name, const QString &email, const QString &phone, const QString &password = {},
                   const QString &confirm = {});

    // The checks of the confirm button; empty texts when a field is acceptable.
    static QString checkName(const QString &name);
    static QString checkEmail(const QString &email);
    static QString checkPassword(const QString &password);
    static QString checkConfirm(const QString &password, const QString &confirm);
    QString nameError() const { return m_checked ? checkName(m_name) : QString(); }
    QString emailError() const { return m_checked ? checkEmail(m_email) : QString(); }
    QString passwordError() const { return m_checked && !isEdit() ? checkPassword(m_password) : QString(); }
    QString confirmError() const { return m_checked && !isEdit() ? checkConfirm(m_password, m_confirm) : QString(); }

    Q_INVOKABLE void save() { saveAsync(); }
    QCoro::Task<void> saveAsync();

signals:
    void changed();
    void checked();
    void saved();

private:
    bool valid() const;
    QPointer<CashierProvider> m_cashiers;
    QPointer<MessageBar> m_messages;
    QString m_id;
    QString m_name, m_email, m_phone, m_password, m_confirm;
    bool m_checked = false;
    bool m_saving = false;
};

// "Change Password": a new password twice for one cashier.
class CashierPasswordModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the cashier screen")
    Q_PROPERTY(QString prompt READ prompt CONSTANT)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY changed)
    Q_PROPERTY(QString confirm MEMBER m_confirm NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY checked)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY checked)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    CashierPasswordModel(CashierProvider *cashiers, MessageBar *messages, const QJsonObject &cashier,
                         QObject *parent = nullptr);
    QString prompt() const { return QStringLiteral("Set a new password for %1.").arg(m_name); }
    bool saving() const { return m_saving; }
    void setFields(const QString &password, const QString &confirm);
    QString passwordError() const { return m_checked ? CashierFormModel::checkPassword(m_password) : QString(); }
    QString confirmError() const { return m_checked ? CashierFormModel::checkConfirm(m_password, m_confirm) : QString(); }

    Q_INVOKABLE void save() { saveAsync(); }
    QCoro::Task<void> saveAsync();

signals:
    void changed();
    void checked();
    void saved();

private:
    QPointer<CashierProvider> m_cashiers;
    QPointer<MessageBar> m_messages;
    QString m_id, m_name;
    QString m_password, m_confirm;
    bool m_checked = false;
    bool m_saving = false;
};
