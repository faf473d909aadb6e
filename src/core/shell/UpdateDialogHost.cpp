#include "shell/UpdateDialogHost.h"
#include "shell/DialogHost.h"

void UpdateProgress::set(const DownloadProgress &progress)
{
    m_progress = progress;
    emit changed();
}

void UpdateProgress::cancel()
{
    if (m_cancelling)
        return;
    m_cancelling = true;
    emit changed();
    if (m_cancel)
        m_cancel();
}

UpdateDialogHost::UpdateDialogHost(DialogHost *host) : m_host(host) {}

QCoro::Task<UpdateChoice> UpdateDialogHost::offerUpdate(UpdateOffer offer)
{
    if (!m_host)
        co_return UpdateChoice::Dismissed;
    QVariantMap args;
    args.insert(QStringLiteral("title"), offer.title());
    args.insert(QStringLiteral("message"), offer.message());
    args.insert(QStringLiteral("question"), offer.question());
    args.insert(QStringLiteral("notes"), offer.notes);
    const QVariant answer = co_await m_host->open(QStringLiteral("updateOffer"), args);
    const QString choice = answer.toString();
    if (choice == QLatin1String("download"))
        co_return UpdateChoice::Download;
    if (choice == QLatin1String("later"))
        co_return UpdateChoice::Later;
    co_return UpdateChoice::Dismissed;
}

void UpdateDialogHost::openProgress()
{
    if (!m_host)
        return;
    delete m_progress;
    m_progress = new UpdateProgress(m_host);
    m_progress->setCancel(m_cancel);
    m_progress->set(DownloadProgress{});
    QVariantMap args;
    args.insert(QStringLiteral("title"), UpdateDialogs::progressTitle());
    args.insert(QStringLiteral("progress"), QVariant::fromValue<QObject *>(m_progress));
    // Not awaited: the flow closes it when the download ends.
    [](QPointer<DialogHost> host, QVariantMap arguments) -> QCoro::Task<void> {
        co_await host->open(QStringLiteral("updateProgress"), arguments);
    }(m_host, args);
}

void UpdateDialogHost::updateProgress(const DownloadProgress &progress)
{
    if (m_progress)
        m_progress->set(progress);
}

void UpdateDialogHost::closeProgress()
{
    // Still waiting behind another dialog or showing: either way it goes with its download.
    if (m_host && m_progress)
        m_host->withdraw(m_progress);
    if (m_progress)
        m_progress->deleteLater();
    m_progress = nullptr;
}
