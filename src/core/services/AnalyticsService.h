#pragma once
#include "platform/Platform.h"
#include <QJsonObject>
#include <QVariantMap>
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

private:
    AnalyticsBackend *m_analytics = nullptr;
};
