// The start-up sequence: toolkit, analytics, preferences, registry, root and connectivity.
#include "AppState.h"
#include "core/errors/AppException.h"
#include "input/InputRouter.h"

#include <QDebug>
#include <QDirIterator>
#include <QResource>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <mutex>

AppRuntime::~AppRuntime()
{
    // The screens go before the state they read.
    if (window)
        window->setSource(QUrl());
    state.reset();
}

namespace {
std::once_flag g_toolkitPrepared;
bool g_interLoaded = false;
}

void prepareToolkit()
{
    // The font database takes fonts from any thread.
    std::call_once(g_toolkitPrepared, [] {
        QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.otf"), QStringLiteral("*.ttf")});
        bool any = false;
        while (it.hasNext()) {
            const QString path = it.next();
            const QResource resource(path);
            // Stored uncompressed, a typeface is read where it lies in the library rather than
            // copied onto the heap for the life of the program.
            const int id = resource.compressionAlgorithm() == QResource::NoCompression
                               ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                     reinterpret_cast<const char *>(resource.data()), resource.size()))
                               : QFontDatabase::addApplicationFont(path);
            any |= id >= 0;
        }
        g_interLoaded = any;
        // Reading the system's font configuration takes a few milliseconds the first screen
        // would otherwise wait for; done here, it is ready when the first text is laid out.
        QFontDatabase::families();
    });
}

std::unique_ptr<AppRuntime> startApplication(AppStartOptions options)
{
    auto runtime = std::make_unique<AppRuntime>();
    // 1. Toolkit binding: style and typeface before any control is created.
    static bool toolkitReady = false;
    if (!toolkitReady) {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        prepareToolkit();
        if (g_interLoaded) {
            QFont font(QStringLiteral("Inter"));
            font.setPixelSize(14);
            QGuiApplication::setFont(font);
        }
        toolkitReady = true;
    }

    // 2. The run's services; analytics starts: failure only logged, analytics then stays off.
    auto services = std::make_unique<AppServices>();
    AnalyticsBackend *analytics = options.services ? options.services->analytics : nullptr;
    [](AnalyticsService *service, AnalyticsBackend *backend) -> QCoro::Task<void> {
        try {
            if (!backend)
                throw std::runtime_error("this build carries no analytics configuration");
            co_await service->init(backend);
        } catch (const std::exception &e) {
            qDebug().noquote() << "Firebase init failed: " + errorText(e);
        }
    }(&services->analytics, analytics);

    // 3-4. Preferences, protected store and the stored server address.
    runtime->prefs = options.prefs ? std::move(options.prefs) : std::make_unique<SettingsStore>();
    runtime->credentials = options.credentials ? std::move(options.credentials)
                                               : std::make_unique<KeychainCredentialStore>();
    services->api.token().setStore(runtime->credentials.get());
    QCoro::Task<void> hydrate = services->api.hydrateFromPrefs(runtime->prefs.get());
    Q_UNUSED(hydrate); // completes synchronously: the store is local

    // 5-7. The few preferences that decide the first screen.
    const bool storedAuthenticated = runtime->prefs->boolean(QStringLiteral("isAuthenticated"), false);
    const ThemeProvider::Mode mode = ThemeProvider::modeFromName(runtime->prefs->string(QStringLiteral("themeMode")));
    const bool serverConfigured = services->api.hasConfiguredServer();

    // 8. Registry and root.
    AppState::Dependencies deps{runtime->prefs.get(), options.services, options.clock, options.dataFolder};
    runtime->state = std::make_unique<AppState>(deps, std::move(services), storedAuthenticated, serverConfigured, mode);
    if (options.window) {
        runtime->window = options.window;
        QQmlEngine *engine = options.window->engine();
        runtime->state->attachTo(engine);
        runtime->state->input()->watch(options.window);
        engine->addImportPath(QStringLiteral("qrc:/"));
        options.window->setResizeMode(QQuickView::SizeRootObjectToView);
        options.window->setSource(QUrl(QStringLiteral("qrc:/Quivo/Main.qml")));
        if (options.window->status() != QQuickView::Ready) {
            for (const auto &error : options.window->errors())
                qWarning().noquote() << error.toString();
            return nullptr;
        }
    }

    // 9. Connectivity watcher in the background, once the first frame is on screen.
    ConnectivityMonitor *monitor = options.services ? options.services->connectivity : nullptr;
    NetworkService *network = &runtime->state->network();
    auto watch = [network, monitor] {
        [](NetworkService *service, ConnectivityMonitor *m) -> QCoro::Task<void> {
            try {
                co_await service->init(m);
            } catch (const std::exception &e) {
                qDebug().noquote() << "NetworkService init failed: " + errorText(e);
            }
        }(network, monitor);
    };
    if (options.window) {
        // Queued once more: the host's own handlers of that frame (making the window opaque)
        // run first.
        AppState *state = runtime->state.get();
        QObject::connect(
            options.window, &QQuickWindow::frameSwapped, state,
            [state, watch] { QMetaObject::invokeMethod(state, watch, Qt::QueuedConnection); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    } else
        watch();
    return runtime;
}
