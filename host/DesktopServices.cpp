#include "DesktopServices.h"
#include "core/platform/DesktopPlatform.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QStandardPaths>
#include <QWindow>

namespace {
class DialogImagePicker : public ImagePicker {
public:
    QCoro::Task<QString> pickImage() override
    {
        // Non-modal dialog awaited through its signals: no nested event loop.
        auto *dialog = new QFileDialog(nullptr, QStringLiteral("Select image"),
                                       QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                       imageFileFilter());
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QString chosen;
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [&chosen](const QString &f) { chosen = f; });
        dialog->open();
        co_await qCoro(dialog, &QDialog::finished);
        co_return chosen;
    }
};

class WindowRaiser : public WindowActivator {
public:
    explicit WindowRaiser(QWindow *w) : m_window(w) {}
    void bringToFront() override
    {
        if (!m_window)
            return;
        if (m_window->windowStates() & Qt::WindowMinimized)
            m_window->showNormal();
        m_window->raise();
        m_window->requestActivate();
    }
private:
    QWindow *m_window;
};
}

struct DesktopServices::Impl {
    std::unique_ptr<ConnectivityMonitor> connectivity = makeDesktopConnectivityMonitor();
    std::unique_ptr<BrowserSignIn> browser = makeDesktopBrowserSignIn();
    DialogImagePicker picker;
    std::unique_ptr<AnalyticsBackend> analytics = makeConfiguredAnalyticsBackend();
    std::unique_ptr<UrlLauncher> launcher = makeDesktopUrlLauncher();
    std::unique_ptr<WindowRaiser> raiser;
    DesktopFolders folders;
};

DesktopServices::DesktopServices(QWindow *window) : d(std::make_unique<Impl>())
{
    d->raiser = std::make_unique<WindowRaiser>(window);
    registry.connectivity = d->connectivity.get();
    registry.registrationOrder << QStringLiteral("connectivity");
    registry.browserSignIn = d->browser.get();
    registry.registrationOrder << QStringLiteral("browser_sign_in");
    registry.filePicker = &d->picker;
    registry.registrationOrder << QStringLiteral("file_selector");
    registry.analytics = d->analytics.get();
    registry.registrationOrder << QStringLiteral("analytics_core");
    registry.urlLauncher = d->launcher.get();
    registry.registrationOrder << QStringLiteral("url_launcher");
    registry.folders = &d->folders;
    registry.windowActivator = d->raiser.get();
    registry.registrationOrder << QStringLiteral("window_to_front");
}

DesktopServices::~DesktopServices() = default;
