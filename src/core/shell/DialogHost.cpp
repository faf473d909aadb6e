#include "shell/DialogHost.h"
#include <QCoroSignal>
#include <memory>

DialogHost::DialogHost(QObject *parent) : QObject(parent) {}

QCoro::Task<QVariant> DialogHost::open(QString kind, QVariantMap arguments)
{
    auto pending = std::make_unique<DialogRequest>();
    m_queue.append({pending.get(), kind, arguments});
    if (m_queue.size() == 1)
        emit changed();
    const QVariant result = co_await qCoro(pending.get(), &DialogRequest::done);
    co_return result;
}

QCoro::Task<bool> DialogHost::confirm(QString title, QString message, QString confirmLabel, QString cancelLabel)
{
    QVariantMap args;
    args.insert(QString::fromLatin1("title"), title);
    args.insert(QString::fromLatin1("message"), message);
    // Empty labels keep the dialog's own ("OK", "Cancel").
    if (!confirmLabel.isEmpty())
        args.insert(QString::fromLatin1("confirmLabel"), confirmLabel);
    if (!cancelLabel.isEmpty())
        args.insert(QString::fromLatin1("cancelLabel"), cancelLabel);
    const QVariant result = co_await open(QString::fromLatin1("confirm"), args);
    co_return result.toBool();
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
