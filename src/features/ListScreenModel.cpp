#include "ListScreenModel.h"
#include "errors/AppException.h"
#include "lists/ListModelBase.h"
#include "providers/AuthProvider.h"
#include "shell/MessageBar.h"

void ListScreenModel::setAuth(AuthProvider *auth) { m_auth = auth; }

std::optional<QString> ListScreenModel::userId() const
{
    return m_auth ? m_auth->userId() : std::nullopt;
}

QJsonObject ListScreenModel::recordAt(int row) const
{
    if (!m_list || row < 0 || row >= m_list->rowCount())
        return {};
    return QJsonObject::fromVariantMap(m_list->index(row).data(m_recordRole).toMap());
}

void ListScreenModel::editRow(int row)
{
    const QJsonObject record = recordAt(row);
    if (!recordId(record).isEmpty())
        editFlow(record);
}

void ListScreenModel::deleteRow(int row)
{
    const QJsonObject record = recordAt(row);
    if (!recordId(record).isEmpty())
        deleteFlow(record);
}

QCoro::Task<void> ListScreenModel::confirmAndDelete(Deletion deletion)
{
    if (!m_dialogs || !m_followed)
        co_return;
    const QPointer<ListScreenModel> self(this);
    const bool confirmed = co_await m_dialogs->ask(deletion.question);
    if (!self || !confirmed || !m_followed)
        co_return;
    QString error;
    bool rejected = false;
    try {
        co_await deletion.remove();
    } catch (const std::exception &e) {
        error = errorText(e);
        rejected = deletion.quietWhenSessionRefused && isSessionRejection(e);
    }
    if (!self || !m_messages || rejected)
        co_return;
    if (error.isEmpty())
        m_messages->show(deletion.doneMessage, MessageBar::Kind::Success);
    else
        m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
}
