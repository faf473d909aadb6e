#pragma once
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class MessageBar;
Q_MOC_INCLUDE("shell/MessageBar.h")

// What the add-or-edit dialogs of a list screen share (a customer, a supplier): the record's
// id (none: the dialog adds), the signed-in user, the saving flag and the signals the dialog
// follows. It stays open until a save succeeds.
class RecordEditorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    bool isEdit() const { return !m_id.isEmpty(); }
    bool saving() const { return m_saving; }

    Q_INVOKABLE void save() { saveAsync(); }
    virtual QCoro::Task<void> saveAsync() = 0;

signals:
    void changed();
    void saved();

protected:
    RecordEditorModel(MessageBar *messages, QString id, std::optional<QString> userId, QObject *parent);

    QPointer<MessageBar> m_messages;
    QString m_id;
    std::optional<QString> m_userId;
    bool m_saving = false;
};
