#include "CustomerListScreenModel.h"
#include "models/Gst.h"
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

CustomerListScreenModel::CustomerListScreenModel(QObject *parent) : ListScreenModel(parent) {}

void CustomerListScreenModel::setCustomers(CustomerProvider *customers)
{
    if (m_holder == customers)
        return;
    m_holder = customers;
    m_list = new CustomerListModel(customers, this);
    follow(customers, m_list);
}

QString CustomerListScreenModel::recordId(const QJsonObject &record) const { return CustomerRecord::id(record); }

std::optional<QString> CustomerListScreenModel::keywordFor(const QString &text)
{
    if (text.isEmpty())
        return QString();
    if (text.size() >= 3)
        return text;
    return std::nullopt;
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
    const QString name = record.value(QStringLiteral("name")).toString();
    const QString id = CustomerRecord::id(record);
    Deletion deletion{.question = {.title = QStringLiteral("Delete Customer?"),
                                   .message = QStringLiteral("Are you sure you want to delete %1? This cannot be undone.").arg(name),
                                   .confirmLabel = QStringLiteral("Delete"),
                                   .destructive = true},
                      .remove = [this, id] { return m_holder->deleteCustomer(id); },
                      .doneMessage = QStringLiteral("Customer Deleted"),
                      .quietWhenSessionRefused = true};
    return confirmAndDelete(std::move(deletion));
}

// --- editor ---

CustomerEditorModel::CustomerEditorModel(CustomerProvider *customers, MessageBar *messages, QJsonObject record,
                                         std::optional<QString> userId, QObject *parent)
    : RecordEditorModel(messages, CustomerRecord::id(record), std::move(userId), parent), m_customers(customers),
      m_name(CustomerRecord::editableText(record, QStringLiteral("name"))),
      m_mobile(CustomerRecord::editableText(record, QStringLiteral("mobile"))),
      m_email(CustomerRecord::editableText(record, QStringLiteral("email"))),
      m_address(CustomerRecord::editableText(record, QStringLiteral("address"))),
      m_storedAddress(record.value(QLatin1String("address"))), m_gstin(CustomerRecord::gstin(record)),
      m_storedGstin(m_gstin)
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

void CustomerEditorModel::setGstin(const QString &gstin)
{
    if (m_gstin == gstin)
        return;
    m_gstin = gstin;
    // A shown message goes once the GSTIN is right.
    if (!m_gstinError.isEmpty())
        m_gstinError = Gst::gstinMessage(Gst::checkGstin(m_gstin));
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
    const QString gstin = Gst::normalGstin(m_gstin);
    m_gstinError = gstin.isEmpty() ? QString() : Gst::gstinMessage(Gst::checkGstin(gstin));
    emit changed();
    if (!m_gstinError.isEmpty())
        co_return;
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
    // Only a buyer who has or had one: a backend without GSTINs gets the body it always did.
    if (!gstin.isEmpty() || !m_storedGstin.isEmpty())
        payload.add(QStringLiteral("gstin"), gstin);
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
