#include "shell/DialogHost.h"
#include <QCoroSignal>
#include <memory>

DialogHost::DialogHost(QObject *parent) : QObject(parent) {}

QCoro::Task<QVariant> DialogHost::open(QString kind, QVariantMap arguments)
{
    auto pending = std::make_unique<DialogRequest>();
    m_queue.append({pending.get(), kind, arguments});
    for (const QVariant &value : std::as_const(arguments)) {
        if (QObject *owner = value.value<QObject *>()) {
            // Dropped while its owner is still being destroyed; the flow resumes afterwards.
            connect(owner, &QObject::destroyed, pending.get(), [host = QPointer<DialogHost>(this), owner] {
                if (host)
                    host->drop(owner, false);
            });
        }
    }
    if (m_queue.size() == 1)
        emit changed();
    const QVariant result = co_await qCoro(pending.get(), &DialogRequest::done);
    co_return result;
}

QCoro::Task<bool> DialogHost::ask(Question question)
{
    QVariantMap args;
    args.insert(QString::fromLatin1("title"), question.title);
    args.insert(QString::fromLatin1("message"), question.message);
    if (!question.confirmLabel.isEmpty())
        args.insert(QString::fromLatin1("confirmLabel"), question.confirmLabel);
    if (!question.cancelLabel.isEmpty())
        args.insert(QString::fromLatin1("cancelLabel"), question.cancelLabel);
    if (question.destructive)
        args.insert(QString::fromLatin1("destructive"), true);
    const QVariant result = co_await open(QString::fromLatin1("confirm"), args);
    co_return result.toBool();
}

QCoro::Task<bool> DialogHost::confirm(QString title, QString message, QString confirmLabel, QString cancelLabel)
{
    // Named first: GCC 12 destroys a braced temporary inside a co_await twice.
    const DialogHost::Question question{title, message, confirmLabel, cancelLabel};
    co_return co_await ask(question);
}

void DialogHost::finish(const QVariant &result)
{
    if (m_queue.isEmpty())
        return;
    const QPointer<DialogRequest> pending = m_queue.takeFirst().pending;
    emit changed();
    if (pending)
        emit pending->done(result);
}

bool DialogHost::holds(const Request &request, const QObject *owner)
{
    for (const QVariant &value : request.arguments)
        if (value.value<QObject *>() == owner)
            return true;
    return false;
}

void DialogHost::withdraw(QObject *owner)
{
    if (owner)
        drop(owner, true);
}

void DialogHost::drop(QObject *owner, bool resumeNow)
{
    QList<QPointer<DialogRequest>> dropped;
    const bool wasShowing = !m_queue.isEmpty() && holds(m_queue.first(), owner);
    for (qsizetype i = 0; i < m_queue.size();) {
        if (holds(m_queue.at(i), owner))
            dropped << m_queue.takeAt(i).pending;
        else
            ++i;
    }
    if (wasShowing)
        emit changed();
    for (const QPointer<DialogRequest> &pending : dropped) {
        if (!pending)
            continue;
        if (resumeNow)
            emit pending->done(QVariant());
        else
            QMetaObject::invokeMethod(pending.data(), [pending] { emit pending->done(QVariant()); }, Qt::QueuedConnection);
    }
}
