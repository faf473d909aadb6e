#include "CashierScreenModel.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"
#include "lists/DisplayRowsModel.h"
#include "providers/AuthProvider.h"
#include "providers/CashierProvider.h"
#include "services/OrderedJson.h"
#include "shell/DialogModel.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

#include <QJsonArray>
#include <QSet>

namespace {
QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QString idOf(const QJsonObject &cashier) { return textOf(cashier, "_id"); }

QString displayName(const QJsonObject &cashier)
{
    const QString name = textOf(cashier, "name");
    return name.trimmed().isEmpty() ? QStringLiteral("Cashier") : name;
}

bool isActive(const QJsonObject &cashier) { return cashier.value(QLatin1String("isActive")) == QJsonValue(true); }

QString failureText(std::exception_ptr e) { return errorTextWithoutPrefix(e); }
} // namespace

CashierManagementScreenModel::CashierManagementScreenModel(QObject *parent)
    : ScreenModel(parent),
      m_rows(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("email"),
                                   QStringLiteral("phone"), QStringLiteral("initial"), QStringLiteral("active"),
                                   QStringLiteral("statusText"), QStringLiteral("statusTone"),
                                   QStringLiteral("switchSubtitle"), QStringLiteral("switching")},
                                  QStringLiteral("key"), this))
{
}

void CashierManagementScreenModel::setCashiers(CashierProvider *cashiers)
{
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = cashiers;
    if (cashiers)
        connect(cashiers, &CashierProvider::changed, this, [this] {
            rebuild();
            emit changed();
        });
    rebuild();
    emit changed();
}

void CashierManagementScreenModel::setAuth(AuthProvider *auth)
{
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (auth)
        connect(auth, &AuthProvider::changed, this, [this] {
            rebuild();
            emit changed();
        });
    rebuild();
    emit changed();
}

bool CashierManagementScreenModel::allowed() const { return m_auth && m_auth->role() == QLatin1String("admin"); }

bool CashierManagementScreenModel::loading() const
{
    return allowed() && m_holder && m_holder->isLoading() && m_holder->cashiers().isEmpty();
}

bool CashierManagementScreenModel::busy() const { return allowed() && m_holder && m_holder->isLoading(); }

int CashierManagementScreenModel::total() const { return allowed() && m_holder ? int(m_holder->cashiers().size()) : 0; }

int CashierManagementScreenModel::active() const { return allowed() && m_holder ? m_holder->activeCount() : 0; }

void CashierManagementScreenModel::rebuild()
{
    QList<QVariantMap> rows;
    if (allowed() && m_holder) {
        QSet<QString> seen;
        const QJsonArray list = m_holder->cashiers();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QJsonObject c = list.at(i).toObject();
            QString key = idOf(c);
            // Rows are matched by key: one without an id, or listed twice, goes by its place.
            if (key.isEmpty() || seen.contains(key))
                key = QStringLiteral("#%1").arg(i);
            seen.insert(key);
            const QString name = textOf(c, "name");
            const bool on = isActive(c);
            rows << QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("name"), displayName(c)},
                                {QStringLiteral("email"), textOf(c, "email")},
                                {QStringLiteral("phone"), textOf(c, "phone")},
                                {QStringLiteral("initial"), name.isEmpty() ? QStringLiteral("C") : name.left(1).toUpper()},
                                {QStringLiteral("active"), on},
                                {QStringLiteral("statusText"), on ? QStringLiteral("Active") : QStringLiteral("Inactive")},
                                {QStringLiteral("statusTone"), on ? QStringLiteral("green") : QStringLiteral("red")},
                                {QStringLiteral("switchSubtitle"), on ? QStringLiteral("Cashier can log in")
                                                                      : QStringLiteral("Cashier login is blocked")},
                                {QStringLiteral("switching"), m_switching.contains(idOf(c))}};
        }
    }
    m_rows->setRows(rows);
}

QJsonObject CashierManagementScreenModel::recordAt(int row) const
{
    if (!allowed() || !m_holder || row < 0 || row >= m_holder->cashiers().size())
        return {};
    return m_holder->cashiers().at(row).toObject();
}

void CashierManagementScreenModel::fail(const QString &text)
{
    if (m_messages)
        m_messages->show(text, MessageBar::Kind::Error);
}

QCoro::Task<void> CashierManagementScreenModel::reloadAsync()
{
    if (!allowed() || !m_holder)
        co_return;
    const QPointer<CashierManagementScreenModel> self(this);
    std::exception_ptr failure;
    try {
        co_await m_holder->fetchCashiers();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure && !isSessionRejection(failure)) // the expiry handler tells of that
        fail(failureText(failure));
}

void CashierManagementScreenModel::editCashier(int row)
{
    const QJsonObject c = recordAt(row);
    if (!idOf(c).isEmpty())
        formFlow(c);
}

void CashierManagementScreenModel::changePassword(int row)
{
    const QJsonObject c = recordAt(row);
    if (!idOf(c).isEmpty())
        passwordFlow(c);
}

void CashierManagementScreenModel::setActive(int row, bool active)
{
    const QJsonObject c = recordAt(row);
    if (!idOf(c).isEmpty() && isActive(c) != active)
        statusFlow(c, active);
}

void CashierManagementScreenModel::toggleActive(int row)
{
    const QJsonObject c = recordAt(row);
    setActive(row, !isActive(c));
}

QCoro::Task<void> CashierManagementScreenModel::statusFlow(QJsonObject cashier, bool active)
{
    const QString id = idOf(cashier);
    if (!allowed() || !m_holder || id.isEmpty() || m_switching.contains(id))
        co_return;
    const QPointer<CashierManagementScreenModel> self(this);
    m_switching.insert(id);
    rebuild();
    OrderedJson body;
    body.add(QStringLiteral("isActive"), active);
    std::exception_ptr failure;
    try {
        co_await m_holder->updateCashier(id, body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_switching.remove(id);
    rebuild();
    if (!m_messages)
        co_return;
    if (failure) {
        if (!isSessionRejection(failure)) // the expiry handler tells of a refused session
            fail(failureText(failure));
    } else
        m_messages->show(active ? QStringLiteral("Cashier activated") : QStringLiteral("Cashier deactivated"),
                         MessageBar::Kind::Success);
}

QCoro::Task<void> CashierManagementScreenModel::formFlow(QJsonObject cashier)
{
    if (!allowed() || !m_dialogs || !m_holder)
        co_return;
    auto *form = new CashierFormModel(m_holder, m_messages, cashier, this);
    DialogModel<> owner(form);
    co_await m_dialogs->open(QStringLiteral("cashierForm"), owner.properties());
}

QCoro::Task<void> CashierManagementScreenModel::passwordFlow(QJsonObject cashier)
{
    if (!allowed() || !m_dialogs || !m_holder)
        co_return;
    auto *form = new CashierPasswordModel(m_holder, m_messages, cashier, this);
    DialogModel<> owner(form);
    co_await m_dialogs->open(QStringLiteral("cashierPassword"), owner.properties());
}

// --- the cashier form ---

CashierFormModel::CashierFormModel(CashierProvider *cashiers, MessageBar *messages, const QJsonObject &cashier,
                                   QObject *parent)
    : QObject(parent), m_cashiers(cashiers), m_messages(messages), m_id(idOf(cashier)),
      m_name(textOf(cashier, "name")), m_email(textOf(cashier, "email")), m_phone(textOf(cashier, "phone"))
{
}

void CashierFormModel::setFields(const QString &name, const QString &email, const QString &phone,
                                 const QString &password, const QString &confirm)
{
    m_name = name;
    m_email = email;
    m_phone = phone;
    m_password = password;
    m_confirm = confirm;
    emit changed();
    emit checked();
}

QString CashierFormModel::checkName(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Enter cashier name") : QString();
}

QString CashierFormModel::checkEmail(const QString &email)
{
    if (email.trimmed().isEmpty())
        return QStringLiteral("Enter email");
    return email.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Enter a valid email");
}

QString CashierFormModel::checkPassword(const QString &password)
{
    return password.size() < 6 ? QStringLiteral("Password must be at least 6 characters") : QString();
}

QString CashierFormModel::checkConfirm(const QString &password, const QString &confirm)
{
    return confirm != password ? QStringLiteral("Passwords do not match") : QString();
}

bool CashierFormModel::valid() const
{
    return nameError().isEmpty() && emailError().isEmpty() && passwordError().isEmpty() && confirmError().isEmpty();
}

QCoro::Task<void> CashierFormModel::saveAsync()
{
    if (m_saving || !m_cashiers)
        co_return;
    m_checked = true;
    emit checked();
    if (!valid())
        co_return;
    const QPointer<CashierFormModel> self(this);
    OrderedJson body;
    body.add(QStringLiteral("name"), m_name.trimmed())
        .add(QStringLiteral("email"), m_email.trimmed())
        .add(QStringLiteral("phone"), m_phone.trimmed());
    if (!isEdit())
        body.add(QStringLiteral("password"), m_password);
    std::exception_ptr failure;
    try {
        co_await whileBusy(this, m_saving, [this] { emit changed(); }, [&]() -> QCoro::Task<void> {
            if (isEdit())
                co_await m_cashiers->updateCashier(m_id, body);
            else
                co_await m_cashiers->createCashier(body);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_messages && !isSessionRejection(failure)) // the expiry handler tells of that
            m_messages->show(failureText(failure), MessageBar::Kind::Error);
        co_return;
    }
    // Nothing of the new password stays behind the closed dialog.
    m_password.clear();
    m_confirm.clear();
    m_checked = false;
    emit checked();
    if (m_messages)
        m_messages->show(isEdit() ? QStringLiteral("Cashier updated") : QStringLiteral("Cashier created"),
                         MessageBar::Kind::Success);
    emit saved();
}

// --- the password dialog ---

CashierPasswordModel::CashierPasswordModel(CashierProvider *cashiers, MessageBar *messages,
                                           const QJsonObject &cashier, QObject *parent)
    : QObject(parent), m_cashiers(cashiers), m_messages(messages), m_id(idOf(cashier)), m_name(displayName(cashier))
{
}

void CashierPasswordModel::setFields(const QString &password, const QString &confirm)
{
    m_password = password;
    m_confirm = confirm;
    emit changed();
    emit checked();
}

QCoro::Task<void> CashierPasswordModel::saveAsync()
{
    if (m_saving || !m_cashiers)
        co_return;
    m_checked = true;
    emit checked();
    if (!passwordError().isEmpty() || !confirmError().isEmpty())
        co_return;
    const QPointer<CashierPasswordModel> self(this);
    std::exception_ptr failure;
    try {
        co_await whileBusy(this, m_saving, [this] { emit changed(); },
                           [&] { return m_cashiers->updateCashierPassword(m_id, m_password); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_messages && !isSessionRejection(failure)) // the expiry handler tells of that
            m_messages->show(failureText(failure), MessageBar::Kind::Error);
        co_return;
    }
    m_password.clear();
    m_confirm.clear();
    m_checked = false;
    emit checked();
    if (m_messages)
        m_messages->show(QStringLiteral("Cashier password updated"), MessageBar::Kind::Success, 4000);
    emit saved();
}
