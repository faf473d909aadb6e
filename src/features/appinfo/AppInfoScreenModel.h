#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <optional>

class AppUpdateService;
class DialogHost;
class MessageBar;
class PackageInfo;

// The app information screen: installed version, the newest published Windows build, whether
// it is newer, and its download on demand (also a build the automatic check was told to skip).
class AppInfoScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(QString currentVersionText READ currentVersionText NOTIFY changed)
    Q_PROPERTY(bool hasLatest READ hasLatest NOTIFY changed)
    Q_PROPERTY(QString latestVersionText READ latestVersionText NOTIFY changed)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
public:
    explicit AppInfoScreenModel(QObject *parent = nullptr);

    void setUpdates(AppUpdateService *updates);
    void setPackageInfo(PackageInfo *info) { m_package = info; }

    bool loading() const { return m_loading; }
    bool downloading() const { return m_downloading; }
    QString currentVersionText() const;
    bool hasLatest() const { return m_latest.has_value(); }
    QString latestVersionText() const;
    bool hasUpdate() const;
    QString statusText() const;
    QString errorText() const { return m_error; }
    QString notes() const;

    Q_INVOKABLE void start() { load(); }
    Q_INVOKABLE void reload() { load(); }
    QCoro::Task<void> load();
    // "Download Windows": the download, its progress dialog and the installer start; a
    // failure opens the failure dialog, which may try again.
    Q_INVOKABLE void download() { downloadAsync(); }
    QCoro::Task<void> downloadAsync();
    Q_INVOKABLE void cancelDownload();

private:
    QPointer<AppUpdateService> m_updates;
    PackageInfo *m_package = nullptr;
    bool m_loading = true;
    bool m_downloading = false;
    QString m_version = QStringLiteral("-");
    QString m_buildNumber = QStringLiteral("-");
    std::optional<QJsonObject> m_latest;
    QString m_error;
};
