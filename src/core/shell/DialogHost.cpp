#include "shell/DialogHost.h"
#include <QCoroSignal>

DialogHost::DialogHost(QObject *parent) : QObject(parent) {}

QCoro::Task<QVariant> DialogHost::open(QString kind, QVariantMap arguments)
{
    const quint64 id = m_nextId++;
    m_queue.append({id, kind, arguments});
    if (m_queue.size() == 1)
        emit changed();
    for (;;) {
        const auto [finishedId, result] = co_await qCoro(this, &DialogHost::finished);
        if (finishedId == id)
            co_return result;
    }
}

QCoro::Task<bool> DialogHost::confirm(QString title, QString message, QString confirmLabel, QString cancelLabel)
{
    QVariantMap args;
    args.insert(QString::fromLatin1("title"), title);
    args.insert(QString::fromLatin1("message"), message);
    args.insert(QString::fromLatin1("confirmLabel"), confirmLabel);
    args.insert(QString::fromLatin1("cancelLabel"), cancelLabel);
    const QVariant result = co_await open(QString::fromLatin1("confirm"), args);
    co_return result.toBool();
}

void DialogHost::finish(const QVariant &result)
{
    if (m_queue.isEmpty())
        return;
    const quint64 id = m_queue.takeFirst().id;
    emit changed();
    emit finished(id, result);
}
