/*
 * Looks for a newer Windows build, lets the user decline it, downloads its installer and hands
 * that to the installer runner. The automatic check and the on-demand download both pick a build
 * through chooseCompatibleBuild, fetch it with downloadWithProgress and finish in triggerInstall;
 * the automatic one alone also asks whether the build is newer, suppressed or already offered. The
 * download keeps its live reply in m_activeReply, and cancelDownload works by raising a flag and
 * aborting that reply, which the waiting coroutine then turns into UpdateDownloadCancelled.
 * Failures travel as exceptions: the automatic check reports them itself, while downloadBuild lets
 * them reach its caller.
 */
#include "services/AppUpdateService.h"
#include "services/ApiPaths.h"

#include "errors/AppException.h"
#include "format/UpdateFormat.h"
#include "providers/AuthProvider.h"
#include "services/CredentialStore.h"
#include "services/KeyValueStore.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

namespace {
const QString kSuppressedKey = QStringLiteral("suppressed_update_build_ids");

// A missing key reaches memberText as an undefined value; whenever that yields no text, the
// fallback is returned.
QString member(const QJsonObject &build, const char *key, const QString &fallback)
{
    return UpdateFormat::memberText(build.value(QLatin1String(key))).value_or(fallback);
}

// The build's id for suppression and repeat protection; none when missing or blank.
std::optional<QString> buildIdOf(const QJsonObject &build)
{
    const QString id = member(build, "_id", QString()).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Either test is enough, and the build number comes first: with 1.2.0 build 40 installed, an
// offered 1.1.9 build 41 counts as newer without its version being compared. A build that has no
// version is compared as 0.0.0.
bool isNewer(const QJsonObject &build, const QString &installedVersion, const QString &installedBuild)
{
    if (UpdateFormat::buildNumberValue(build.value(QLatin1String("buildNumber")))
        > UpdateFormat::buildNumberValue(installedBuild))
        return true;
    return UpdateFormat::compareVersions(member(build, "version", QStringLiteral("0.0.0")), installedVersion) > 0;
}

UpdateOffer offerFor(const QJsonObject &build)
{
    UpdateOffer offer;
    offer.buildId = buildIdOf(build).value_or(QString());
    offer.version = member(build, "version", QStringLiteral("unknown"));
    offer.buildNumber = member(build, "buildNumber", QStringLiteral("0"));
    offer.notes = member(build, "notes", QString()).trimmed();
    return offer;
}

// The session token goes only to the backend itself, never to another host named in "fileUrl".
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    auto defaultPort = [](const QUrl &u) { return u.scheme().toLower() == QLatin1String("https") ? 443 : 80; };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}
} // namespace

AppUpdateService::AppUpdateService(ApiService &api, Services services, QObject *parent)
    : QObject(parent), m_api(api), m_s(services)
{
}

// Emits only on a real change, so bindings to checkInProgress are not woken needlessly.
void AppUpdateService::setCheckInProgress(bool value)
{
    if (m_checkInProgress == value)
        return;
    m_checkInProgress = value;
    emit changed();
}

QSet<QString> AppUpdateService::suppressedBuildIds() const
{
    QSet<QString> ids;
    if (!m_s.prefs)
        return ids;
    for (const QString &id : m_s.prefs->stringList(kSuppressedKey))
        if (!id.trimmed().isEmpty())
            ids.insert(id);
    return ids;
}

// Appends an id to the stored list, which runs from oldest to newest. An id already present keeps
// its place, and a blank one is ignored, so callers may pass an empty string for a build without
// an id. Blank stored entries are dropped on the way.
void AppUpdateService::addSuppressedId(const QString &rawId)
{
    const QString id = rawId.trimmed();
    if (id.isEmpty() || !m_s.prefs)
        return;
    QStringList ids;
    for (const QString &stored : m_s.prefs->stringList(kSuppressedKey))
        if (!stored.trimmed().isEmpty())
            ids << stored;
    if (!ids.contains(id))
        ids << id;
    // Drops from the front, where the oldest ids are: 50 stored plus one new makes 51, and mid(1)
    // keeps the last 50.
    if (ids.size() > kMaxSuppressedIds)
        ids = ids.mid(ids.size() - kMaxSuppressedIds);
    m_s.prefs->setValue(kSuppressedKey, ids);
}

// Each message passes this check of the calling screen, so flows can go on after that screen is
// destroyed and simply stay silent.
void AppUpdateService::showMessage(const QPointer<QObject> &context, const QString &text, MessageBar::Kind kind,
                                   int durationMs)
{
    if (context && m_s.messages)
        m_s.messages->show(text, kind, durationMs);
}

QString AppUpdateService::resultMessage(bool started, const QJsonObject &build, const QString &path)
{
    if (started)
        return QStringLiteral("Update downloaded. Installer started automatically.");
    return QStringLiteral("Downloaded build %1+%2 to %3. Install manually.")
        .arg(member(build, "version", QString()), member(build, "buildNumber", QString()),
             QDir::toNativeSeparators(path));
}

// A build that names no platform is accepted, and the file type then decides; one that names
// another platform is refused whatever its file is.
bool AppUpdateService::isCompatible(const QJsonObject &build) const
{
    const QString platform = member(build, "platform", QString()).toLower();
    if (!platform.isEmpty() && platform != QLatin1String("windows"))
        return false;
    const QString type = UpdateFormat::fileTypeOf(member(build, "fileUrl", QString()), m_api.serverUrl());
    return type == QLatin1String(".exe") || type == QLatin1String(".msi");
}

// Prefers the given build and asks the backend for the latest one only if that does not fit, so
// the result may differ from what was passed in. It never returns an incompatible build but throws
// instead. The parameter is taken by value because it must outlive the suspension.
QCoro::Task<QJsonObject> AppUpdateService::chooseCompatibleBuild(QJsonObject build)
{
    if (isCompatible(build))
        co_return build;
    const std::optional<QJsonObject> latest = co_await fetchLatestBuild();
    if (latest && isCompatible(*latest))
        co_return *latest;
    throw PlainError(QStringLiteral("No compatible Windows update build found"));
}

QCoro::Task<std::optional<QJsonObject>> AppUpdateService::fetchLatestBuild()
{
    const QJsonValue answer = co_await m_api.get(QStringLiteral("/app-updates/latest?platform=windows&channel=production"));
    if (answer.isObject() && answer.toObject().value(QLatin1String("build")).isObject())
        co_return answer.toObject().value(QLatin1String("build")).toObject();
    co_return std::nullopt;
}

// Runs the check from request to installer start, one at a time: a call made while another is
// running returns at once. Every wait may outlast the calling screen, so the guarded pointer is
// tested again after it.
QCoro::Task<void> AppUpdateService::checkForAvailableUpdate(QObject *contextObject, const AuthProvider *auth,
                                                            bool forcePrompt)
{
    if (m_checkInProgress || !auth || !auth->isAuthenticated() || !auth->autoUpdateEnabled())
        co_return;
    const QPointer<QObject> context(contextObject);
    setCheckInProgress(true);
    // Clears the flag on each exit, early returns and exceptions included; a flag left set would
    // block all later checks.
    const auto done = qScopeGuard([this] { setCheckInProgress(false); });

    try {
        const QString installedVersion = m_s.packageInfo ? m_s.packageInfo->version() : QString();
        const QString installedBuild = m_s.packageInfo ? m_s.packageInfo->buildNumber() : QString();
        const QString path = QStringLiteral("/app-updates/check?platform=windows&channel=production&version=")
            + ApiPaths::segment(installedVersion) + QStringLiteral("&buildNumber=") + ApiPaths::segment(installedBuild);
        const QJsonValue answer = co_await m_api.get(path);
        // Only a JSON true counts; a missing member, the text "true" or the number 1 ends the
        // check quietly.
        if (!answer.isObject() || answer.toObject().value(QLatin1String("updateAvailable")) != QJsonValue(true))
            co_return;

        // The chosen build can be the latest one instead of the one in this answer, which is why
        // it is compared with the installed version again below.
        const QJsonObject build = co_await chooseCompatibleBuild(answer.toObject().value(QLatin1String("build")).toObject());
        if (!isNewer(build, installedVersion, installedBuild))
            co_return;
        if (member(build, "fileUrl", QString()).isEmpty() || !context)
            co_return;
        const std::optional<QString> id = buildIdOf(build);
        // Suppressed ids persist across runs, while m_lastOfferedBuildId lasts only for this one.
        // A build whose download failed is therefore not retried automatically until the
        // application restarts. A build without an id passes both tests.
        if (id && (suppressedBuildIds().contains(*id) || id == m_lastOfferedBuildId))
            co_return;
        // Recorded before the prompt and the download, because the cancellation handler below
        // reads the id from here; the local id is out of scope there.
        m_lastOfferedBuildId = id;

        if (forcePrompt) {
            // Without a dialog service the answer is Dismissed, which suppresses the build just as
            // a refusal by the user does.
            const UpdateChoice choice = m_s.dialogs ? co_await m_s.dialogs->offerUpdate(offerFor(build))
                                                    : UpdateChoice::Dismissed;
            if (choice != UpdateChoice::Download) {
                addSuppressedId(id.value_or(QString()));
                co_return;
            }
        }
        // The screen may have been destroyed while the prompt was open. Past this point its
        // destruction only silences messages and no longer stops the download.
        if (!context)
            co_return;
        showMessage(context, QStringLiteral("New Windows update found. Downloading Windows installer..."),
                    MessageBar::Kind::Info, 4000);
        const QString file = co_await downloadWithProgress(build);
        const bool started = triggerInstall(file);
        // Suppressed even if the installer did not start: the file is complete by then, and the
        // message tells the user where to find it.
        addSuppressedId(id.value_or(QString()));
        showMessage(context, resultMessage(started, build, file),
                    started ? MessageBar::Kind::Success : MessageBar::Kind::Info);
    } catch (const UpdateDownloadCancelled &) {
        // Stopping the download declines this build, as "Later" does.
        addSuppressedId(m_lastOfferedBuildId.value_or(QString()));
        showMessage(context, QStringLiteral("Update download cancelled."), MessageBar::Kind::Info);
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        qDebug().noquote() << QStringLiteral("App update check failed: ") + text;
        // A refused session is the expiry handler's to tell.
        if (!isSessionRejection(e))
            showMessage(context, QStringLiteral("App update failed: ") + text, MessageBar::Kind::Error);
    }
}

// Skips the newer, suppressed and already-offered tests, since this build was asked for
// explicitly. Exceptions, including UpdateDownloadCancelled, go to the caller, but an installer
// that fails to start does not raise: the path is still returned and the message asks for a manual
// install.
QCoro::Task<QString> AppUpdateService::downloadBuild(QObject *contextObject, QJsonObject build)
{
    const QPointer<QObject> context(contextObject);
    const QJsonObject chosen = co_await chooseCompatibleBuild(std::move(build));
    if (member(chosen, "fileUrl", QString()).isEmpty())
        throw PlainError(QStringLiteral("Build download link is unavailable for Windows"));
    showMessage(context, QStringLiteral("New Windows update found. Downloading Windows installer..."),
                MessageBar::Kind::Info, 4000);
    const QString file = co_await downloadWithProgress(chosen);
    const bool started = triggerInstall(file);
    showMessage(context, resultMessage(started, chosen, file),
                started ? MessageBar::Kind::Success : MessageBar::Kind::Info);
    co_return file;
}

// Takes the downloads folder, then documents, and creates it if needed. The absolute form matters
// to downloadWithProgress, which compares it with the folder of the final file path.
QString AppUpdateService::downloadFolder() const
{
    QString folder = m_s.folders ? m_s.folders->downloads() : QString();
    if (folder.isEmpty() && m_s.folders)
        folder = m_s.folders->documents();
    if (folder.isEmpty())
        throw PlainError(QStringLiteral("No folder to save the update in"));
    if (!QDir().mkpath(folder))
        throw PlainError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    return QDir(folder).absolutePath();
}

// Streams the installer to disk and returns its path once the file is committed. Data arrives in
// onData, called by the reply's signal while this coroutine waits; the two share the locals below,
// which live in the coroutine frame. The checks after the loop must all pass before the commit,
// and any throw before it discards the temporary file.
QCoro::Task<QString> AppUpdateService::downloadWithProgress(QJsonObject build)
{
    if (m_s.dialogs)
        m_s.dialogs->openProgress();
    // The dialog cannot be dismissed by the user, so it is closed on every path.
    const auto closeDialog = qScopeGuard([dialogs = m_s.dialogs] {
        if (dialogs)
            dialogs->closeProgress();
    });

    const QString serverUrl = m_api.serverUrl();
    const QString fileUrl = member(build, "fileUrl", QString());
    const QString type = UpdateFormat::fileTypeOf(fileUrl, serverUrl);
    // Read once, so all hops use the same token; whether it is sent is decided afresh for each
    // address.
    const QString token = m_api.token().current();
    QUrl address(UpdateFormat::absoluteAddress(fileUrl, serverUrl));

    // Written to a temporary file beside the target and renamed only when complete, so a broken
    // download never replaces or imitates an installer.
    QSaveFile file;
    bool opened = false;
    qint64 received = 0;
    std::optional<qint64> total;
    std::exception_ptr failure;
    // Receiver object for the onData connection, so that disconnecting by it detaches exactly that
    // handler from a reply.
    QObject sink;

    // A connection of its own for this one exchange, closed when the download ends.
    auto *network = new QNetworkAccessManager();
    QNetworkReply *reply = nullptr;
    // Clears a request left from an earlier download, which would otherwise end this one as
    // cancelled.
    m_cancelRequested = false;
    // Declared after the locals onData uses, so it runs before they are destroyed. It disconnects
    // first because abort() emits signals that could still call onData. The reply is a child of
    // the manager and is deleted with it.
    const auto closeConnection = qScopeGuard([&] {
        m_activeReply = nullptr;
        emit changed();
        if (reply) {
            QObject::disconnect(reply, nullptr, &sink, nullptr);
            if (!reply->isFinished())
                reply->abort();
        }
        network->deleteLater();
    });

    auto statusOf = [](QNetworkReply *r) { return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    auto isRedirect = [](int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; };

    // Runs once, when the first body data of a 2xx answer arrives or, for an empty body, after the
    // loop. Error answers and redirects therefore never create a file.
    auto openTarget = [&] {
        const QString folder = downloadFolder();
        QString path = folder + QLatin1Char('/')
            + UpdateFormat::installerFileName(UpdateFormat::memberText(build.value(QLatin1String("version"))),
                                              UpdateFormat::memberText(build.value(QLatin1String("buildNumber"))), type);
        // A generated name containing a separator, such as "sub/x.exe", would land in another
        // folder; a fixed name is used then. The type is .exe or .msi, since both callers went
        // through chooseCompatibleBuild.
        if (QFileInfo(path).absolutePath() != folder)
            path = folder + QStringLiteral("/quivo-update") + type;
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly))
            throw PlainError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        opened = true;
        // Without a length header the total stays unset: progress is reported without it, and the
        // size check at the end is skipped.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            total = length.toLongLong();
    };

    auto onData = [&] {
        const int status = statusOf(reply);
        // The data must still be read off: with a limited read buffer, an undrained reply would
        // stall and never finish.
        if (failure || isRedirect(status)) {
            reply->readAll();
            return;
        }
        try {
            if (!opened) {
                if (status < 200 || status > 299)
                    throw PlainError(QStringLiteral("Failed to download update: %1").arg(status));
                openTarget();
            }
            const QByteArray chunk = reply->readAll();
            // write() returns -1 or a short count on failure, such as a full disk; both differ
            // from the chunk size.
            if (file.write(chunk) != chunk.size())
                throw PlainError(QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
            received += chunk.size();
            if (m_s.dialogs)
                m_s.dialogs->updateProgress(DownloadProgress{received, total});
        } catch (...) {
            // An exception must not escape into Qt's signal delivery, so it is kept here and
            // rethrown by the coroutine after the reply has finished.
            failure = std::current_exception();
            // An error page simply runs out; a file that cannot be written ends the transfer
            // (later, not from inside the reply's own signal).
            if (status < 200 || status > 299)
                return;
            QTimer::singleShot(0, reply, [r = reply] {
                if (!r->isFinished())
                    r->abort();
            });
        }
    };

    // Redirects are followed here rather than by the network layer, which would hand the
    // session token to whatever host the redirect names.
    for (int hops = 0;; ++hops) {
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(int(m_stallTimeout.count()));
        // Evaluated per hop, so a redirect from the backend to a storage host is requested without
        // the token.
        if (!token.isEmpty() && sameOrigin(address, QUrl(serverUrl)))
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        reply = network->get(request);
        // Updated on each hop so that cancelDownload aborts the exchange actually running.
        m_activeReply = reply;
        emit changed();
        // Bounded buffering: the body flows to disk in chunks instead of piling up in memory.
        reply->setReadBufferSize(64 * 1024);
        QObject::connect(reply, &QNetworkReply::readyRead, &sink, onData);
        if (!reply->isFinished())
            co_await qCoro(reply).waitForFinished();
        // The uncommitted file is discarded when this frame unwinds.
        if (m_cancelRequested)
            throw UpdateDownloadCancelled();
        if (failure)
            std::rethrow_exception(failure);

        const int status = statusOf(reply);
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // A redirect status without a target also leaves the loop and then fails the 2xx test
        // below.
        if (!isRedirect(status) || location.isEmpty())
            break;
        // Five redirects are followed, with hops 0 to 4; a sixth, answered to the request at hops
        // 5, is refused.
        if (hops >= 5)
            throw PlainError(QStringLiteral("Failed to download update: too many redirects"));
        const QUrl next = address.resolved(location);
        if (address.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))
            throw PlainError(QStringLiteral("Failed to download update: redirected to an insecure address"));
        QObject::disconnect(reply, nullptr, &sink, nullptr);
        reply->deleteLater();
        reply = nullptr;
        address = next;
    }

    const int status = statusOf(reply);
    // Zero means that no HTTP status arrived at all, for instance when the connection failed, so
    // the network error text is the only explanation.
    if (status == 0)
        throw PlainError(QStringLiteral("Failed to download update: %1").arg(reply->errorString()));
    if (status < 200 || status > 299)
        throw PlainError(QStringLiteral("Failed to download update: %1").arg(status));
    // Catches transfers that broke after a good status, such as a stall in mid-body. It follows
    // the status test because Qt also sets an error for 4xx and 5xx answers, where the number says
    // more.
    if (reply->error() != QNetworkReply::NoError)
        throw PlainError(QStringLiteral("Failed to download update: %1").arg(reply->errorString()));
    if (!opened)
        openTarget(); // an empty body still makes a file
    // With 1000 bytes announced and 900 received, this throws and the temporary file is never
    // renamed to an installer.
    if (total && received != *total)
        throw PlainError(QStringLiteral("Failed to download update: received %1 of %2 bytes").arg(received).arg(*total));
    if (!file.commit())
        throw PlainError(QStringLiteral("Cannot write %1: %2")
                             .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    co_return file.fileName();
}

// Only requests the stop; the download ends later, when the aborted reply finishes and the
// coroutine sees the flag. The flag is checked there before any other failure, so the abort is not
// reported as a network error. Does nothing when no download is active.
void AppUpdateService::cancelDownload()
{
    if (!m_activeReply)
        return;
    m_cancelRequested = true;
    // Not from inside the reply's own signals (a progress callback may ask for this).
    QTimer::singleShot(0, m_activeReply.data(), [reply = m_activeReply] {
        if (reply && !reply->isFinished())
            reply->abort();
    });
}

// Verifies first, then starts, and turns each failure into false, so the caller can still report
// where the file is.
bool AppUpdateService::triggerInstall(const QString &path)
{
    try {
        if (!m_s.installer)
            throw PlainError(QStringLiteral("Installers cannot be started here"));
        // Nothing downloaded runs unless its code signature verifies.
        if (!m_s.installer->verifySignature(path))
            throw PlainError(QStringLiteral("The installer's code signature could not be verified"));
        if (!m_s.installer->start(path))
            throw PlainError(QStringLiteral("The installer could not be started"));
        // Quitting is delayed because the caller shows its closing message only after this
        // returns.
        QTimer::singleShot(kQuitDelay, this, [installer = m_s.installer] { installer->quitApplication(); });
        return true;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Failed to launch installer: ") + errorText(e);
        return false;
    }
}
