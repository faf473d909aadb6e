/*
 * Compares the installed version with the newest build the server offers and downloads that build
 * on request. load() stores the version, build number and latest build together, and hasUpdate()
 * and the text getters for versions, status and notes work from those three. downloadAsync() uses
 * the build load() stored, so it does nothing until a load has found one. Both coroutines may
 * resume after the screen is gone, so they test a QPointer to the model before touching members
 * again.
 */
#include "AppInfoScreenModel.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"
#include "format/UpdateFormat.h"
#include "platform/Platform.h"
#include "services/AppUpdateService.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"

namespace {
QString memberOr(const QJsonObject &build, const char *key, const QString &fallback)
{
    // When memberText() yields nothing the fallback is used: callers pass "-" for display and
    // "0.0.0" for comparing.
    return UpdateFormat::memberText(build.value(QLatin1String(key))).value_or(fallback);
}
} // namespace

AppInfoScreenModel::AppInfoScreenModel(QObject *parent) : ScreenModel(parent) {}

void AppInfoScreenModel::setUpdates(AppUpdateService *updates) { m_updates = updates; }

QString AppInfoScreenModel::currentVersionText() const
{
    return QStringLiteral("Version %1+%2").arg(m_version, m_buildNumber);
}

QString AppInfoScreenModel::latestVersionText() const
{
    if (!m_latest)
        return QStringLiteral("No build available on server");
    return QStringLiteral("Version %1+%2")
        .arg(memberOr(*m_latest, "version", QStringLiteral("-")), memberOr(*m_latest, "buildNumber", QStringLiteral("-")));
}

bool AppInfoScreenModel::hasUpdate() const
{
    if (!m_latest)
        return false;
    // A higher build number is enough by itself; otherwise the version decides. Installed 1.2.0+5
    // has an update in 1.2.0+6 by build number, and in 1.3.0+5 by version.
    if (UpdateFormat::buildNumberValue(m_latest->value(QLatin1String("buildNumber")))
        > UpdateFormat::buildNumberValue(m_buildNumber))
        return true;
    return UpdateFormat::compareVersions(memberOr(*m_latest, "version", QStringLiteral("0.0.0")), m_version) > 0;
}

QString AppInfoScreenModel::statusText() const
{
    return hasUpdate() ? QStringLiteral("A newer version is available. Even if update popup was skipped earlier, this "
                                        "screen always shows the latest server build.")
                       : QStringLiteral("You are on the latest version available for your app channel.");
}

QString AppInfoScreenModel::notes() const
{
    return m_latest ? memberOr(*m_latest, "notes", QString()).trimmed() : QString();
}

QCoro::Task<void> AppInfoScreenModel::load()
{
    if (!m_updates)
        co_return;
    QPointer<AppInfoScreenModel> self(this);
    QPointer<AppUpdateService> updates(m_updates);
    m_loading = true;
    m_error.clear();
    emit changed();
    try {
        const QString version = m_package ? m_package->version() : QStringLiteral("-");
        const QString buildNumber = m_package ? m_package->buildNumber() : QStringLiteral("-");
        const std::optional<QJsonObject> latest = co_await updates->fetchLatestBuild();
        if (!self)
            co_return;
        // Stored only when both reads succeeded.
        m_version = version;
        m_buildNumber = buildNumber;
        m_latest = latest;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // The leading :: picks the free function, as errorText() inside the class is the getter
        // for m_error. The version and build from an earlier load stay in place.
        m_error = ::errorText(e);
    }
    m_loading = false;
    emit changed();
}

QCoro::Task<void> AppInfoScreenModel::downloadAsync()
{
    if (!m_updates || !m_latest || m_downloading)
        co_return;
    QPointer<AppInfoScreenModel> self(this);
    QPointer<AppUpdateService> updates(m_updates);
    QString failure;
    bool cancelled = false;
    try {
        // A copy, since a reload during the download can replace m_latest. The lambda below refers
        // to it, and it lives in this coroutine until the wait ends.
        const QJsonObject build = *m_latest;
        co_await whileBusy(this, m_downloading, [this] { emit changed(); },
                           [&] { return updates->downloadBuild(this, build); });
    } catch (const UpdateDownloadCancelled &) {
        // Leaves failure empty, so a cancelled download gets a message but no failure dialog.
        cancelled = true;
    } catch (const std::exception &e) {
        // A refused session is the expiry handler's to tell.
        if (!isSessionRejection(e))
            failure = ::errorText(e);
    }
    if (!self)
        co_return;
    if (cancelled && m_messages)
        m_messages->show(QStringLiteral("Download cancelled. Nothing was kept."), MessageBar::Kind::Info);
    if (failure.isEmpty() || !m_dialogs)
        co_return;
    QVariantMap args;
    args.insert(QStringLiteral("title"), QStringLiteral("Update Failed"));
    args.insert(QStringLiteral("message"), QStringLiteral("Download failed: ") + failure);
    const QVariant again = co_await m_dialogs->open(QStringLiteral("updateFailed"), args);
    // Trying again runs the whole method, so the guards are tested anew and the build is read from
    // m_latest again.
    if (self && again.toBool())
        co_await self->downloadAsync();
}

void AppInfoScreenModel::cancelDownload()
{
    if (m_updates)
        m_updates->cancelDownload();
}
