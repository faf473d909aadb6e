#include "RecordEditorModel.h"
#include "shell/MessageBar.h"

RecordEditorModel::RecordEditorModel(MessageBar *messages, QString id, std::optional<QString> userId, QObject *parent)
    : QObject(parent), m_messages(messages), m_id(std::move(id)), m_userId(std::move(userId))
{
}
