// Renders every screen, light and dark, wide and narrow, into PNG files:
//   screenshots <output folder>     (run under Xvfb: xvfb-run -a -s "-screen 0 1600x1000x24")
#include "AppState.h"
#include "core/platform/QuietPlatform.h"
#include "core/providers/AuthProvider.h"
#include "core/services/CredentialStore.h"
#include "core/services/KeyValueStore.h"
#include "core/shell/Navigator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <cstdio>

namespace {
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Shot {
    QString name;
    QString page;
    QJsonObject user; // signed in with this record when not empty
    QVariantMap properties;
};
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(out);

    const QJsonObject owner{{"_id", "u1"}, {"name", "Asha Traders"}, {"email", "owner@demo.quivo"},
                            {"role", "admin"}, {"shopType", "Grocery"}};
    const QJsonObject operatorUser{{"_id", "u9"}, {"name", "Platform Operator"}, {"email", "platform@demo.quivo"},
                                   {"role", "super_admin"}};
    const QList<Shot> shots = {
        {"setup", "ServerUrlSetupScreen", {}, {}},
        {"splash", "SplashScreen", {}, {}},
        {"login", "LoginScreen", {}, {}},
        {"register", "RegisterScreen", {}, {}},
        {"dashboard", "AppHomeScreen", owner, {}},
        {"admin_console", "AppHomeScreen", operatorUser, {}},
    };
    const QList<QSize> sizes = {{1280, 800}, {420, 860}};
    int written = 0;
    for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        for (const QSize size : sizes) {
            for (const Shot &shot : shots) {
                QuietNativeServices services;
                auto prefs = std::make_unique<MemoryStore>();
                prefs->setValue("themeMode", theme);
                prefs->setValue("api_server_base_url", "http://127.0.0.1:9");
                auto credentials = std::make_unique<MemoryCredentialStore>();
                if (!shot.user.isEmpty()) {
                    credentials->m_values.insert("token", "screenshot-token");
                    prefs->setValue("userId", shot.user.value("_id").toString());
                    prefs->setValue("user", QString::fromUtf8(QJsonDocument(shot.user).toJson(QJsonDocument::Compact)));
                    prefs->setValue("isAuthenticated", true);
                }
                QQuickView view;
                view.resize(size);
                AppStartOptions options;
                options.window = &view;
                options.services = &services.registry;
                options.prefs = std::move(prefs);
                options.credentials = std::move(credentials);
                auto runtime = startApplication(std::move(options));
                if (!runtime) {
                    std::fprintf(stderr, "start failed\n");
                    return 1;
                }
                view.show();
                settle(100);
                runtime->state->auth(); // restore the session before routing
                settle(50);
                runtime->state->navigator()->replaceAll(shot.page, shot.properties);
                settle(700);
                const QString file = QStringLiteral("%1/%2_%3_%4x%5.png")
                                         .arg(out, shot.name, theme).arg(size.width()).arg(size.height());
                if (!view.grabWindow().save(file)) {
                    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
                    return 1;
                }
                ++written;
                runtime.reset();
                settle(20);
            }
        }
    }
    std::printf("%d screenshots in %s\n", written, qPrintable(out));
    return 0;
}
