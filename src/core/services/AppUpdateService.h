#pragma once
#include "errors/AppException.h"
#include "platform/Platform.h"
#include "services/ApiService.h"
#include "services/UpdateDialogs.h"
#include "shell/MessageBar.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <optional>

class AuthProvider;
class KeyValueStore;
#include <QNetworkReply>

// The user stopped an installer download; nothing of it is left on disk.
class UpdateDownloadCancelled : public PlainError {
public:
    UpdateDownloadCancelled() : PlainError(QStringLiteral("Download cancelled")) {}
};

// Finds newer Windows builds on the backend, downloads the installer into the downloads folder
// with progress, starts it once its code signature verifies and closes the application.
// One instance for the whole run.
class AppUpdateService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool checkInProgress READ checkInProgress NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
public:
    struct Services {
        KeyValueStore *prefs = nullptr;      // suppressed build ids
        PackageInfo *packageInfo = nullptr;  // installed version and build number
        Folders *folders = nullptr;          // where installers land
        InstallerRunner *installer = nullptr;
        UpdateDialogs *dialogs = nullptr;
        MessageBar *messages = nullptr;
    };
    AppUpdateService(ApiService &api, Services services, QObject *parent = nullptr);

    // The automatic check, for signed-in users who switched automatic updates on. context is
    // the calling screen: once it is destroyed, nothing more is shown. With forcePrompt the
    // user is asked first; otherwise the download starts at once. Never raises.
    QCoro::Task<void> checkForAvailableUpdate(QObject *context, const AuthProvider *auth, bool forcePrompt = false);

    // The newest published Windows build, or none when the backend names none.
    QCoro::Task<std::optional<QJsonObject>> fetchLatestBuild();

    // On-demand download and start of a build; resolves to the downloaded file's path.
    QCoro::Task<QString> downloadBuild(QObject *context, QJsonObject build);

    bool checkInProgress() const { return m_checkInProgress; }
    bool downloading() const { return m_activeReply != nullptr; }
    // Stops the running download: the partial file is removed and the flow ends with
    // UpdateDownloadCancelled (the automatic check then treats the build as declined).
    Q_INVOKABLE void cancelDownload();
    std::optional<QString> lastOfferedBuildId() const { return m_lastOfferedBuildId; }
    // Builds never offered again automatically (kept across runs, the 50 most recent).
    QSet<QString> suppressedBuildIds() const;

    static constexpr int kMaxSuppressedIds = 50;
    static constexpr std::chrono::milliseconds kQuitDelay{800};
    // A download that receives nothing for this long is given up (its total length is not limited).
    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }

signals:
    void changed();

private:
    QCoro::Task<QJsonObject> chooseCompatibleBuild(QJsonObject build);
    bool isCompatible(const QJsonObject &build) const;
    QCoro::Task<QString> downloadWithProgress(QJsonObject build);
    QString downloadFolder() const;
    bool triggerInstall(const QString &path);
    void addSuppressedId(const QString &id);
    void showMessage(const QPointer<QObject> &context, const QString &text, MessageBar::Kind kind,
                     int durationMs = 4000);
    static QString resultMessage(bool started, const QJsonObject &build, const QString &path);
    void setCheckInProgress(bool value);

    ApiService &m_api;
    Services m_s;
    bool m_checkInProgress = false;
    std::optional<QString> m_lastOfferedBuildId;
    std::chrono::milliseconds m_stallTimeout{60000};
    QPointer<QNetworkReply> m_activeReply;
    bool m_cancelRequested = false;
};
