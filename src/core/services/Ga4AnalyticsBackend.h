#pragma once
#include "platform/Platform.h"
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

class KeyValueStore;

// Analytics over the Measurement Protocol: each call becomes one POST of a JSON batch, sent
// and forgotten (a failure is logged once, until a send gets through again).
class Ga4AnalyticsBackend : public AnalyticsBackend {
public:
    // This installation's client id: made once, then kept in preferences.
    static QString installationClientId(KeyValueStore &prefs);

    Ga4AnalyticsBackend(QString measurementId, QString apiSecret,
                        QUrl endpoint = QUrl(QStringLiteral("https://www.google-analytics.com/mp/collect")),
                        QString clientId = {});
    QCoro::Task<void> setCollectionEnabled(bool enabled) override;
    QCoro::Task<void> logEvent(QString name, QVariantMap parameters) override;
    QCoro::Task<void> setUserId(std::optional<QString> id) override;
    QCoro::Task<void> setUserProperty(QString name, std::optional<QString> value) override;
    QCoro::Task<void> logScreenView(QString screenName) override;
    QString clientId() const { return m_clientId; }
    QNetworkAccessManager *network() { return &m_network; }
private:
    void send(const QString &name, const QVariantMap &parameters);
    QString m_measurementId;
    QString m_apiSecret;
    QUrl m_endpoint;
    QString m_clientId;
    bool m_enabled = false;
    std::optional<QString> m_userId;
    QVariantMap m_userProperties;
    QNetworkAccessManager m_network;
    QObject m_replies; // context of the answers' handlers: none runs once this back end is gone
    bool m_failing = false;
};
