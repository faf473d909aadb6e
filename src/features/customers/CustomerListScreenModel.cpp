#include "CustomerListScreenModel.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"
#include "shell/Pages.h"
#include "lists/CustomerListModel.h"
#include "models/CustomerRecord.h"
#include "providers/AuthProvider.h"
#include "providers/CustomerProvider.h"
#include "services/OrderedJson.h"
#include "shell/DialogModel.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

CustomerListScreenModel::CustomerListScreenModel(QObject *parent) : ScreenModel(parent) {}

void CustomerListScreenModel::setCustomers(CustomerProvider *customers)
{
    if (m_holder == customers)
        return;
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = customers;
    delete m_list;
    m_list = new CustomerListModel(customers, this);
    if (customers)
        connect(customers, &CustomerProvider::changed, this, &CustomerListScreenModel::loadingChanged);
    emit changed();
    emit loadingChanged();
}

void CustomerListScreenModel::setAuth(AuthProvider *auth) { m_auth = auth; }

bool CustomerListScreenModel::loading() const
{
    return m_holder && m_holder->isLoading();
}

std::optional<QString> CustomerListScreenModel::keywordFor(const QString &text)
{
    if (text.isEmpty())
        return QString();
    if (text.size() >= 3)
        return text;
    return std::nullopt;
}

std::optional<QString> CustomerListScreenModel::userId() const
{
    return m_auth ? m_auth->userId() : std::nullopt;
}

void CustomerListScreenModel::search(const QString &keyword)
{
    if (m_holder)
        m_holder->searchCustomers(keyword, userId());
}

void CustomerListScreenModel::start()
{
    search(QString());
}

void CustomerListScreenModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    if (const std::optional<QString> keyword = keywordFor(text))
        search(*keyword);
}

QJsonObject CustomerListScreenModel::recordAt(int row) const
{
    if (!m_list || row < 0 || row >= m_list->rowCount())
        return {};
    return QJsonObject::fromVariantMap(m_list->index(row).data(CustomerListModel::RecordRole).toMap());
}

void CustomerListScreenModel::editCustomer(int row)
{
    const QJsonObject record = recordAt(row);
    if (!CustomerRecord::id(record).isEmpty())
        editFlow(record);
}

void CustomerListScreenModel::deleteCustomer(int row)
{
    const QJsonObject record = recordAt(row);
    if (!CustomerRecord::id(record).isEmpty())
        deleteFlow(record);
}

void CustomerListScreenModel::openCustomer(int row)
{
    const QJsonObject record = recordAt(row);
    const QString id = CustomerRecord::id(record);
    if (id.isEmpty() || !m_navigator)
        return;
    m_navigator->push(Page::CustomerDetail,
                      {{QStringLiteral("customerId"), id},
                       {QStringLiteral("customerName"), CustomerRecord::displayName(record)}});
}

QCoro::Task<void> CustomerListScreenModel::editFlow(QJsonObject record)
{
    if (!m_dialogs || !m_holder)
        co_return;
    const QPointer<CustomerListScreenModel> self(this);
    auto *editor = new CustomerEditorModel(m_holder, m_messages, record, userId(), this);
    DialogModel<> owner(editor);
    const bool saved = (co_await m_dialogs->open(QStringLiteral("customerEditor"), owner.properties())).toBool();
    // The book does not list a created customer by itself; the current search brings it in.
    if (self && saved && !editor->isEdit())
        if (const std::optional<QString> keyword = keywordFor(m_searchText))
            search(*keyword);
}

QCoro::Task<void> CustomerListScreenModel::deleteFlow(QJsonObject record)
{
    if (!m_dialogs || !m_holder)
        co_return;
    const QPointer<CustomerListScreenModel> self(this);
    const QString name = record.value(QStringLiteral("name")).toString();
    // Named first: GCC 12 destroys a braced temporary inside a co_await twice.
    const DialogHost::Question question{.title = QStringLiteral("Delete Customer?"),
        .message = QStringLiteral("Are you sure you want to delete %1? This cannot be undone.").arg(name),
        .confirmLabel = QStringLiteral("Delete"),
        .destructive = true};
    const bool confirmed = co_await m_dialogs->ask(question);
    if (!self || !confirmed || !m_holder)
        co_return;
    QString error;
    bool rejected = false;
    try {
        co_await m_holder->deleteCustomer(CustomerRecord::id(record));
    } catch (const std::exception &e) {
        error = errorText(e);
        rejected = isSessionRejection(e);
    }
    if (!self || !m_messages || rejected) // the expiry handler tells of a refused session
        co_return;
    if (error.isEmpty())
        m_messages->show(QStringLiteral("Customer Deleted"), MessageBar::Kind::Success);
    else
        m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
}

// --- editor ---

CustomerEditorModel::CustomerEditorModel(CustomerProvider *customers, MessageBar *messages, QJsonObject record,
                                         std::optional<QString> userId, QObject *parent)
    : QObject(parent), m_customers(customers), m_messages(messages), m_id(CustomerRecord::id(record)),
      m_userId(std::move(userId)),
      m_name(CustomerRecord::editableText(record, QStringLiteral("name"))),
      m_mobile(CustomerRecord::editableText(record, QStringLiteral("mobile"))),
      m_email(CustomerRecord::editableText(record, QStringLiteral("email"))),
      m_address(CustomerRecord::editableText(record, QStringLiteral("address"))),
      m_storedAddress(record.value(QLatin1String("address")))
{
    // The object form shows as one line; the field still edits a single text.
    if (m_storedAddress.isObject())
        m_address = CustomerRecord::addressText(record);
    m_prefilledAddress = m_address;
}

void CustomerEditorModel::setFields(const QString &name, const QString &mobile, const QString &email,
                                    const QString &address)
{
    m_name = name;
    m_mobile = mobile;
    m_email = email;
    m_address = address;
    emit changed();
}

QCoro::Task<void> CustomerEditorModel::saveAsync()
{
    if (m_saving || !m_customers)
        co_return;
    if (m_name.isEmpty() || m_mobile.isEmpty()) {
        if (m_messages)
            m_messages->show(QStringLiteral("Name and Mobile are required"), MessageBar::Kind::Error);
        co_return;
    }
    const QPointer<CustomerEditorModel> self(this);
    OrderedJson payload;
    payload.add(QStringLiteral("name"), m_name)
        .add(QStringLiteral("mobile"), m_mobile)
        .add(QStringLiteral("email"), m_email)
        .add(QStringLiteral("address"), m_storedAddress.isObject() && m_address == m_prefilledAddress
                                            ? m_storedAddress
                                            : QJsonValue(m_address));
    if (!isEdit() && m_userId)
        payload.add(QStringLiteral("userId"), *m_userId);
    QString error;
    bool rejected = false;
    try {
        co_await whileBusy(this, m_saving, [this] { emit changed(); }, [&]() -> QCoro::Task<void> {
            if (isEdit())
                co_await m_customers->updateCustomer(m_id, payload);
            else
                co_await m_customers->createCustomer(payload);
        });
    } catch (const std::exception &e) {
        error = errorText(e);
        rejected = isSessionRejection(e);
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        if (m_messages && !rejected) // the expiry handler tells of a refused session
            m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
        co_return;
    }
    if (m_messages)
        m_messages->show(isEdit() ? QStringLiteral("Updated Successfully") : QStringLiteral("Created Successfully"),
                         MessageBar::Kind::Success);
    emit saved();
}
