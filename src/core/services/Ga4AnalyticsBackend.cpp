#include "services/Ga4AnalyticsBackend.h"
#include "services/KeyValueStore.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QUuid>

Ga4AnalyticsBackend::Ga4AnalyticsBackend(QString measurementId, QString apiSecret, QUrl endpoint, QString clientId)
    : m_measurementId(std::move(measurementId)), m_apiSecret(std::move(apiSecret)), m_endpoint(std::move(endpoint)),
      m_clientId(clientId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : clientId)
{
}

QString Ga4AnalyticsBackend::installationClientId(KeyValueStore &prefs)
{
    const QString key = QStringLiteral("analytics_client_id");
    QString id = prefs.string(key).trimmed();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        prefs.setValue(key, id);
    }
    return id;
}

QCoro::Task<void> Ga4AnalyticsBackend::setCollectionEnabled(bool enabled)
{
    m_enabled = enabled;
    co_return;
}

QCoro::Task<void> Ga4AnalyticsBackend::logEvent(QString name, QVariantMap parameters)
{
    send(name, parameters);
    co_return;
}

QCoro::Task<void> Ga4AnalyticsBackend::setUserId(std::optional<QString> id)
{
    m_userId = std::move(id);
    co_return;
}

QCoro::Task<void> Ga4AnalyticsBackend::setUserProperty(QString name, std::optional<QString> value)
{
    if (value)
        m_userProperties.insert(name, *value);
    else
        m_userProperties.remove(name);
    co_return;
}

QCoro::Task<void> Ga4AnalyticsBackend::logScreenView(QString screenName)
{
    QVariantMap parameters;
    parameters.insert(QString::fromLatin1("screen_name"), screenName);
    send(QString::fromLatin1("screen_view"), parameters);
    co_return;
}

void Ga4AnalyticsBackend::send(const QString &name, const QVariantMap &parameters)
{
    if (!m_enabled)
        return;
    QJsonObject payload{{QStringLiteral("client_id"), m_clientId}};
    if (m_userId)
        payload.insert(QStringLiteral("user_id"), *m_userId);
    if (!m_userProperties.isEmpty()) {
        QJsonObject props;
        for (auto it = m_userProperties.begin(); it != m_userProperties.end(); ++it)
            props.insert(it.key(), QJsonObject{{QStringLiteral("value"), it.value().toString()}});
        payload.insert(QStringLiteral("user_properties"), props);
    }
    payload.insert(QStringLiteral("events"),
                   QJsonArray{QJsonObject{{QStringLiteral("name"), name},
                                          {QStringLiteral("params"), QJsonObject::fromVariantMap(parameters)}}});
    QUrl url = m_endpoint;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("measurement_id"), m_measurementId);
    query.addQueryItem(QStringLiteral("api_secret"), m_apiSecret);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(20000);
    QNetworkReply *reply = m_network.post(request, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // Nobody waits for the answer; a shop without internet would otherwise log every event.
    QObject::connect(reply, &QNetworkReply::finished, &m_replies, [this, reply] {
        if (reply->error() == QNetworkReply::NoError) {
            m_failing = false;
        } else if (!m_failing) {
            m_failing = true;
            qDebug().noquote() << QStringLiteral("Analytics not delivered (%1); further failures are not logged")
                                      .arg(reply->errorString());
        }
    });
}
