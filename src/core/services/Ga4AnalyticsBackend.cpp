#include "services/Ga4AnalyticsBackend.h"
#include "services/ApiService.h"

#include <QCoroNetworkReply>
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

QCoro::Task<void> Ga4AnalyticsBackend::setCollectionEnabled(bool enabled)
{
    m_enabled = enabled;
    co_return;
}

QCoro::Task<void> Ga4AnalyticsBackend::logEvent(QString name, QVariantMap parameters)
{
    co_await send(std::move(name), std::move(parameters));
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
    co_await send(QString::fromLatin1("screen_view"), parameters);
}

QCoro::Task<void> Ga4AnalyticsBackend::send(QString name, QVariantMap parameters)
{
    if (!m_enabled)
        co_return;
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
    QNetworkReply *reply = ApiService::network()->post(request, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    co_await qCoro(reply).waitForFinished();
    const auto error = reply->error();
    const QString text = reply->errorString();
    reply->deleteLater();
    if (error != QNetworkReply::NoError)
        throw std::runtime_error(text.toStdString());
}
