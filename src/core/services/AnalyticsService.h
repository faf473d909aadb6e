#pragma once
#include "platform/Platform.h"
#include <QJsonObject>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <optional>

// Usage analytics, process-wide. Every operation is a no-op until init() has enabled
// collection on a back end (a build without analytics configuration has none).
class AnalyticsService {
public:
    static AnalyticsService &instance();

    // Enables collection on the back end; only then is it kept. Failures propagate.
    QCoro::Task<void> init(AnalyticsBackend *backend);
    bool isEnabled() const { return m_analytics != nullptr; }
    void reset(); // tests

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

private:
    QCoro::Task<void> runReports(quint64 generation);

    AnalyticsBackend *m_analytics = nullptr;
    std::deque<Report> m_reports;
    bool m_reporting = false;
    quint64 m_generation = 0;
};
