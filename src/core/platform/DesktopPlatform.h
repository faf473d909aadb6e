#pragma once
// Desktop implementations of the native services that need no widgets.
#include "platform/Platform.h"
#include <memory>

std::unique_ptr<ConnectivityMonitor> makeDesktopConnectivityMonitor();
std::unique_ptr<UrlLauncher> makeDesktopUrlLauncher();
struct GoogleOAuthEndpoints {
    QUrl authorization{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
    QUrl token{QStringLiteral("https://oauth2.googleapis.com/token")};
};
// Google sign-in in the system browser: authorization code flow with PKCE and a loopback redirect.
std::unique_ptr<BrowserSignIn> makeDesktopBrowserSignIn(GoogleOAuthEndpoints endpoints = {});
// The file-open dialog's filter when a product picture is picked: "Images (*.png …)".
QString imageFileFilter();
// The analytics transport when this build carries a measurement id and API secret, else null.
std::unique_ptr<AnalyticsBackend> makeConfiguredAnalyticsBackend();

class DesktopPackageInfo : public PackageInfo {
public:
    QString version() const override;
    QString buildNumber() const override;
};

class DesktopFolders : public Folders {
public:
    QString downloads() const override;
    QString documents() const override;
};

// Starting installers where no code-signing check exists: verification fails, so nothing
// downloaded is ever run. Windows hosts register a publisher-pinned runner instead
// (NativeServices::installer).
class DesktopInstallerRunner : public InstallerRunner {
public:
    bool verifySignature(const QString &path) override;
    bool start(const QString &path) override;
    void quitApplication() override;
};
