#pragma once
#include "platform/Platform.h"
#include <QJsonObject>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// Usage analytics of one running application. Every operation is a no-op until init() has
// enabled collection on a back end (a build without analytics configuration has none).
class AnalyticsService {
public:

    // Enables collection on the back end; only then is it kept. Failures propagate.
    QCoro::Task<void> init(AnalyticsBackend *backend);
    bool isEnabled() const { return m_analytics != nullptr; }

    QCoro::Task<void> logEvent(QString name, QVariantMap parameters = {});
    QCoro::Task<void> logLogin(QString method);
    QCoro::Task<void> logSignUp(QString method);
    QCoro::Task<void> setCurrentUser(std::optional<QJsonObject> user);
    QCoro::Task<void> clearUser();
    QCoro::Task<void> logProfileUpdated();
    QCoro::Task<void> logLogout();
    QCoro::Task<void> logOrderCreated(int itemCount, QString paymentMethod, double value);
    QCoro::Task<void> logOrderHeld(int itemCount, double value);
    // Screen views from page changes of the application navigator.
    QCoro::Task<void> logScreenView(QString pageName);

    static QString accountStatus(const std::optional<QJsonObject> &user);

    // Runs the given analytics calls in the background, after those reported earlier; nobody
    // waits for them and a failure is only logged. What operations of the app use, so that a
    // slow or unreachable analytics host never holds up or fails the user's work.
    using Report = std::function<QCoro::Task<void>(AnalyticsService &)>;
    void report(Report steps);

    AnalyticsService() = default;
    ~AnalyticsService();
    AnalyticsService(const AnalyticsService &) = delete;
    AnalyticsService &operator=(const AnalyticsService &) = delete;

private:
    // Shared with a running report, which stops when it wakes after this service is gone.
    struct Queue {
        std::deque<Report> reports;
        bool reporting = false;
        bool alive = true;
    };
    static QCoro::Task<void> runReports(AnalyticsService *self, std::shared_ptr<Queue> queue);

    AnalyticsBackend *m_analytics = nullptr;
    std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
};
