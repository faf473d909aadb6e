/*
 * Runs the supplier list and the form for adding or editing a supplier. setSuppliers has to come
 * first, since start and editFlow do nothing without a provider. editFlow opens the form on a
 * SupplierEditorModel, whose saveAsync writes through the same provider and emits saved; when the
 * dialog returns true, the list is fetched again. Deleting goes through the shared
 * confirmAndDelete.
 */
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

SupplierListScreenModel::SupplierListScreenModel(QObject *parent) : ListScreenModel(parent) {}

void SupplierListScreenModel::setSuppliers(SupplierProvider *suppliers)
{
    // Setting the same provider again keeps the current list model, so views stay bound to it. A
    // first call with null also ends here and makes no list.
    if (m_holder == suppliers)
        return;
    m_holder = suppliers;
    m_list = new SupplierListModel(suppliers, this);
    follow(suppliers, m_list);
}

QString SupplierListScreenModel::recordId(const QJsonObject &record) const { return SupplierRecord::id(record); }

void SupplierListScreenModel::start()
{
    if (m_holder)
        m_holder->fetchSuppliers(userId());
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
    // The dialog can stay open for long and the screen may be destroyed meanwhile, so self is
    // tested before any member is read.
    const QPointer<SupplierListScreenModel> self(this);
    // Read once before the dialog opens, so the editor and the later fetch use the same user even
    // if the sign-in changes in between.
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
    // An add also has a user here, because saveAsync refuses to create without one. The fetch is
    // not awaited, so the message doesn't wait for it.
    m_holder->fetchSuppliers(user);
    if (m_messages)
        m_messages->show(edit ? QStringLiteral("Supplier Updated") : QStringLiteral("Supplier Added Successfully"),
                         MessageBar::Kind::Success);
}

QCoro::Task<void> SupplierListScreenModel::deleteFlow(QJsonObject record)
{
    // The remove callback runs only after the user confirms, so it captures its own copy of the
    // id.
    const QString id = SupplierRecord::id(record);
    Deletion deletion{.question = {.title = QStringLiteral("Delete Supplier?"),
                                   .message = deleteQuestion(record),
                                   .confirmLabel = QStringLiteral("Delete"),
                                   .destructive = true},
                      .remove = [this, id] { return m_holder->deleteSupplier(id); },
                      .doneMessage = QStringLiteral("Supplier Deleted")};
    return confirmAndDelete(std::move(deletion));
}

// --- editor ---

SupplierEditorModel::SupplierEditorModel(SupplierProvider *suppliers, MessageBar *messages, QJsonObject record,
                                         std::optional<QString> userId, QObject *parent)
    : RecordEditorModel(messages, SupplierRecord::id(record), std::move(userId), parent), m_suppliers(suppliers),
      m_company(SupplierRecord::field(record, QStringLiteral("company"))),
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
    // One signal after all four assignments, so listeners never see a half-updated form.
    emit changed();
}

QCoro::Task<void> SupplierEditorModel::saveAsync()
{
    // m_saving is set while a save runs, so a second click returns here instead of creating the
    // supplier twice.
    if (m_saving || !m_suppliers)
        co_return;
    // Only a create writes the user id, and the dereference of m_userId below relies on this
    // check. An edit is addressed by m_id and needs no user.
    if (!isEdit() && !m_userId) {
        if (m_messages)
            m_messages->show(QStringLiteral("User not logged in"), MessageBar::Kind::Error);
        co_return;
    }
    const QPointer<SupplierEditorModel> self(this);
    QString error;
    try {
        // Capturing by reference is sound because this coroutine stays suspended, with its locals
        // alive, until the inner task ends.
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
    // Comes last because a listener may close the dialog and destroy this editor; no member is
    // used afterwards.
    emit saved();
}
