#pragma once
#include "shell/DialogHost.h"
#include <QStringList>
#include <functional>

// A dialog host for flows under test: answers each dialog from a script, in order, and
// records which dialogs were opened. An empty script answers null (dismissed).
class ScriptedDialogs : public DialogHost {
public:
    using Answer = std::function<QVariant(const QVariantMap &arguments)>;
    QList<Answer> script;
    QStringList opened;
    QCoro::Task<QVariant> open(QString kind, QVariantMap arguments) override
    {
        opened << kind;
        if (script.isEmpty())
            co_return QVariant();
        co_return script.takeFirst()(arguments);
    }
    static Answer reply(const QVariant &value)
    {
        return [value](const QVariantMap &) { return value; };
    }
    // The model a dialog was opened with.
    template<typename T>
    static T *modelOf(const QVariantMap &arguments)
    {
        return qobject_cast<T *>(arguments.value(QStringLiteral("model")).value<QObject *>());
    }
};
