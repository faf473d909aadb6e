#pragma once
// Native services that stay silent: for tools and tests that run the application without a
// desktop session. Each records what it was asked to do.
#include "platform/Platform.h"
#include <QList>

class QuietConnectivity : public ConnectivityMonitor {
public:
    bool online = true;
    QCoro::Task<bool> checkOnline() override { co_return online; }
};

class RecordingUrlLauncher : public UrlLauncher {
public:
    bool result = true;
    QList<QUrl> launched;
    bool launch(const QUrl &url) override
    {
        launched << url;
        return result;
    }
};

class QuietWindowActivator : public WindowActivator {
public:
    int calls = 0;
    void bringToFront() override { ++calls; }
};

class QuietImagePicker : public ImagePicker {
public:
    QString path;
    QCoro::Task<QString> pickImage() override { co_return QString(path); } // a copy: co_return moves
};

// Answers with a fixed token, or fails with a fixed platform error code.
class ScriptedBrowserSignIn : public BrowserSignIn {
public:
    QString idToken;
    QString errorCode = QStringLiteral("CANCELED");
    QString errorMessage;
    int calls = 0;
    int abandoned = 0;
    QCoro::Task<QString> googleIdToken(QString) override
    {
        ++calls;
        if (idToken.isEmpty())
            throw GoogleSignInError(errorCode, errorMessage);
        co_return QString(idToken); // a copy: co_return moves from a named member
    }
    void abandon() override { ++abandoned; }
};

struct QuietNativeServices {
    QuietConnectivity connectivity;
    ScriptedBrowserSignIn browser;
    QuietImagePicker picker;
    RecordingUrlLauncher launcher;
    QuietWindowActivator activator;
    NativeServices registry;
    QuietNativeServices()
    {
        registry.connectivity = &connectivity;
        registry.browserSignIn = &browser;
        registry.filePicker = &picker;
        registry.urlLauncher = &launcher;
        registry.windowActivator = &activator;
        registry.registrationOrder = {QStringLiteral("connectivity"), QStringLiteral("browser_sign_in"),
                                      QStringLiteral("file_selector"), QStringLiteral("analytics_core"),
                                      QStringLiteral("url_launcher"), QStringLiteral("window_to_front")};
    }
};
