#include "SupplierScreenModels.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"
#include "lists/SupplierListModel.h"
#include "models/SupplierModels.h"
#include "providers/AuthProvider.h"
#include "providers/SupplierProvider.h"
#include "shell/DialogModel.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"

SupplierListScreenModel::SupplierListScreenModel(QObject *parent) : ScreenModel(parent) {}

void SupplierListScreenModel::setSuppliers(SupplierProvider *suppliers)
{
    if (m_holder == suppliers)
        return;
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = suppliers;
    delete m_list;
    m_list = new SupplierListModel(suppliers, this);
    if (suppliers)
        connect(suppliers, &SupplierProvider::changed, this, &SupplierListScreenModel::loadingChanged);
    emit changed();
    emit loadingChanged();
}

void SupplierListScreenModel::setAuth(AuthProvider *auth) { m_auth = auth; }

bool SupplierListScreenModel::loading() const { return m_holder && m_holder->isLoading(); }

std::optional<QString> SupplierListScreenModel::userId() const
{
    return m_auth ? m_auth->userId() : std::nullopt;
}

void SupplierListScreenModel::start()
{
    if (m_holder)
        m_holder->fetchSuppliers(userId());
}

QJsonObject SupplierListScreenModel::recordAt(int row) const
{
    if (!m_list || row < 0 || row >= m_list->rowCount())
        return {};
    return QJsonObject::fromVariantMap(m_list->index(row).data(SupplierListModel::RecordRole).toMap());
}

void SupplierListScreenModel::editSupplier(int row)
{
    const QJsonObject record = recordAt(row);
    if (!SupplierRecord::id(record).isEmpty())
        editFlow(record);
}

void SupplierListScreenModel::deleteSupplier(int row)
{
    const QJsonObject record = recordAt(row);
    if (!SupplierRecord::id(record).isEmpty())
        deleteFlow(record);
}

QString SupplierListScreenModel::deleteQuestion(const QJsonObject &record)
{
    return QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.")
        .arg(SupplierRecord::field(record, QStringLiteral("company")));
}

QCoro::Task<void> SupplierListScreenModel::editFlow(QJsonObject record)
{
    if (!m_dialogs || !m_holder)
        co_return;
    const QPointer<SupplierListScreenModel> self(this);
    const std::optional<QString> user = userId();
    auto *editor = new SupplierEditorModel(m_holder, m_messages, record, user, this);
    DialogModel<> owner(editor);
    const bool saved = (co_await m_dialogs->open(QStringLiteral("supplierEditor"), owner.properties())).toBool();
    if (!self || !saved || !m_holder)
        co_return;
    const bool edit = editor->isEdit();
    // An edit without a known user is saved but neither reloaded nor confirmed.
    if (edit && !user)
        co_return;
    m_holder->fetchSuppliers(user);
    if (m_messages)
        m_messages->show(edit ? QStringLiteral("Supplier Updated") : QStringLiteral("Supplier Added Successfully"),
                         MessageBar::Kind::Success);
}

QCoro::Task<void> SupplierListScreenModel::deleteFlow(QJsonObject record)
{
    if (!m_dialogs || !m_holder)
        co_return;
    const QPointer<SupplierListScreenModel> self(this);
    // Named first: GCC 12 destroys a braced temporary inside a co_await twice.
    const DialogHost::Question question{.title = QStringLiteral("Delete Supplier?"),
        .message = deleteQuestion(record),
        .confirmLabel = QStringLiteral("Delete"),
        .destructive = true};
    const bool confirmed = co_await m_dialogs->ask(question);
    if (!self || !confirmed || !m_holder)
        co_return;
    QString error;
    try {
        co_await m_holder->deleteSupplier(SupplierRecord::id(record));
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self || !m_messages)
        co_return;
    if (error.isEmpty())
        m_messages->show(QStringLiteral("Supplier Deleted"), MessageBar::Kind::Success);
    else
        m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
}

// --- editor ---

SupplierEditorModel::SupplierEditorModel(SupplierProvider *suppliers, MessageBar *messages, QJsonObject record,
                                         std::optional<QString> userId, QObject *parent)
    : QObject(parent), m_suppliers(suppliers), m_messages(messages), m_id(SupplierRecord::id(record)),
      m_userId(std::move(userId)), m_company(SupplierRecord::field(record, QStringLiteral("company"))),
      m_name(SupplierRecord::field(record, QStringLiteral("name"))),
      m_phone(SupplierRecord::field(record, QStringLiteral("phone"))),
      m_email(SupplierRecord::field(record, QStringLiteral("email")))
{
}

void SupplierEditorModel::setFields(const QString &company, const QString &name, const QString &phone,
                                    const QString &email)
{
    m_company = company;
    m_name = name;
    m_phone = phone;
    m_email = email;
    emit changed();
}

QCoro::Task<void> SupplierEditorModel::saveAsync()
{
    if (m_saving || !m_suppliers)
        co_return;
    if (!isEdit() && !m_userId) {
        if (m_messages)
            m_messages->show(QStringLiteral("User not logged in"), MessageBar::Kind::Error);
        co_return;
    }
    const QPointer<SupplierEditorModel> self(this);
    QString error;
    try {
        co_await whileBusy(this, m_saving, [this] { emit changed(); }, [&]() -> QCoro::Task<void> {
            if (isEdit()) {
                OrderedJson fields = SupplierProvider::updateFields(m_company, m_name, m_phone, m_email);
                co_await m_suppliers->updateSupplier(m_id, fields);
            } else {
                OrderedJson fields = SupplierProvider::createFields(*m_userId, m_company, m_name, m_phone, m_email);
                co_await m_suppliers->createSupplier(fields);
            }
        });
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        if (m_messages)
            m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
        co_return;
    }
    emit saved();
}
