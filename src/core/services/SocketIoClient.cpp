#include "services/SocketIoClient.h"
#include "models/JsonRead.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Engine.IO packet types (first character of a frame).
constexpr QChar kOpen = QLatin1Char('0');
constexpr QChar kClose = QLatin1Char('1');
constexpr QChar kPing = QLatin1Char('2');
constexpr QChar kMessage = QLatin1Char('4');
// Socket.IO packet types (first character after the Engine.IO message type).
constexpr QChar kConnect = QLatin1Char('0');
constexpr QChar kDisconnect = QLatin1Char('1');
constexpr QChar kEvent = QLatin1Char('2');
constexpr QChar kConnectError = QLatin1Char('4');

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

SocketIoClient::SocketIoClient(QObject *parent)
    : QObject(parent)
    , m_random([] { return QRandomGenerator::global()->generateDouble(); })
{
    for (QTimer *timer : {&m_heartbeat, &m_openTimeout, &m_reconnectTimer})
        timer->setSingleShot(true);
    QObject::connect(&m_heartbeat, &QTimer::timeout, this, [this] { onLinkFailed(QStringLiteral("ping timeout")); });
    QObject::connect(&m_openTimeout, &QTimer::timeout, this, [this] { onLinkFailed(QStringLiteral("timeout")); });
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        emit reconnectAttempt(m_attempts);
        if (m_wantOpen && !m_ws)
            startAttempt();
    });
}

SocketIoClient::~SocketIoClient()
{
    m_wantOpen = false;
    teardown();
}

QUrl SocketIoClient::endpointFor(const QString &serverUrl)
{
    const QUrl server(serverUrl);
    QUrl url;
    const QString scheme = server.scheme().toLower();
    url.setScheme(scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? QStringLiteral("wss")
                                                                                      : QStringLiteral("ws"));
    url.setHost(server.host());
    if (server.port() != -1)
        url.setPort(server.port());
    url.setPath(QStringLiteral("/socket.io/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    url.setQuery(query);
    return url;
}

std::chrono::milliseconds SocketIoClient::backoffDelay(const ReconnectTiming &timing, int attempt, double random)
{
    // Same curve as the reference Socket.IO client, so servers see the timing they expect.
    double ms = double(timing.delay.count()) * std::pow(2.0, std::min(attempt, 62));
    if (timing.randomizationFactor > 0) {
        const double deviation = std::floor(random * timing.randomizationFactor * ms);
        ms = (int(std::floor(random * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    ms = std::min(ms, double(timing.delayMax.count()));
    return std::chrono::milliseconds(qint64(std::max(0.0, ms)));
}

void SocketIoClient::setServerUrl(const QString &serverUrl) { m_endpoint = endpointFor(serverUrl); }

void SocketIoClient::open()
{
    if (m_wantOpen && (m_ws || m_reconnectTimer.isActive()))
        return;
    m_wantOpen = true;
    m_attempts = 0;
    startAttempt();
}

void SocketIoClient::close()
{
    m_wantOpen = false;
    m_reconnectTimer.stop();
    const bool wasConnected = m_connected;
    if (m_ws && m_connected)
        send(QStringLiteral("41"));
    teardown(true);
    if (wasConnected)
        emit disconnected(QStringLiteral("io client disconnect"));
}

void SocketIoClient::startAttempt()
{
    teardown();
    m_lastTransportError.clear();
    auto *ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_ws = ws;
    QObject::connect(ws, &QWebSocket::textMessageReceived, this, &SocketIoClient::onTextMessage);
    QObject::connect(ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, ws] {
        m_lastTransportError = ws->errorString();
        if (m_connected)
            emit error(m_lastTransportError);
        // Some failures (refused, reset) are not followed by disconnected(); treat each as the end.
        onLinkFailed(m_lastTransportError);
    });
    QObject::connect(ws, &QWebSocket::disconnected, this, [this] {
        onLinkFailed(m_lastTransportError.isEmpty() ? QStringLiteral("transport close") : m_lastTransportError);
    });
    m_openTimeout.start(m_timing.connectTimeout);
    ws->open(m_endpoint);
}

void SocketIoClient::teardown(bool graceful)
{
    m_heartbeat.stop();
    m_openTimeout.stop();
    m_engineOpen = false;
    m_connected = false;
    m_sid.clear();
    if (QWebSocket *ws = m_ws) {
        m_ws = nullptr;
        ws->disconnect(this);
        if (graceful && ws->state() == QAbstractSocket::ConnectedState)
            ws->close();
        else
            ws->abort();
        ws->deleteLater();
    }
}

void SocketIoClient::send(const QString &frame)
{
    if (m_ws)
        m_ws->sendTextMessage(frame);
}

void SocketIoClient::onTextMessage(const QString &frame)
{
    if (frame.isEmpty())
        return;
    const QChar type = frame.at(0);
    if (type == kOpen) {
        onEngineOpen(frame.mid(1));
    } else if (type == kPing) {
        // Answer with the same payload; any ping proves the link is alive.
        send(QStringLiteral("3") + frame.mid(1));
        if (m_engineOpen)
            m_heartbeat.start();
    } else if (type == kMessage) {
        onSocketPacket(frame.mid(1));
    } else if (type == kClose) {
        onLinkFailed(QStringLiteral("transport close"));
    }
    // pong (3), upgrade (5) and noop (6) need nothing.
}

int SocketIoClient::heartbeatWindow(const QString &openPayload)
{
    const QJsonObject handshake = QJsonDocument::fromJson(openPayload.toUtf8()).object();
    constexpr qint64 longest = std::numeric_limits<int>::max();
    const auto millis = [&](const char *key, qint64 fallback) {
        return JsonRead::integerWithin(handshake.value(QLatin1String(key)), 1, longest, JsonRead::Fraction::Refuse)
            .value_or(fallback);
    };
    return int(std::min(millis("pingInterval", 25000) + millis("pingTimeout", 20000), longest));
}

std::optional<SocketIoClient::Packet> SocketIoClient::readPacket(const QString &packet)
{
    if (packet.isEmpty())
        return std::nullopt;
    qsizetype at = 1;
    // Only the default namespace is ours.
    if (at < packet.size() && packet.at(at) == QLatin1Char('/')) {
        const qsizetype comma = packet.indexOf(QLatin1Char(','), at);
        const QString nsp = comma < 0 ? packet.mid(at) : packet.mid(at, comma - at);
        if (nsp != QLatin1String("/"))
            return std::nullopt;
        at = comma < 0 ? packet.size() : comma + 1;
    }
    while (at < packet.size() && packet.at(at).isDigit()) // acknowledgement id: we send no acks
        ++at;
    Packet out;
    out.type = packet.at(0);
    out.rawData = packet.mid(at);
    out.data = QJsonDocument::fromJson(out.rawData.toUtf8());
    return out;
}

void SocketIoClient::onEngineOpen(const QString &payload)
{
    m_openTimeout.stop();
    m_engineOpen = true;
    m_attempts = 0;
    m_heartbeat.setInterval(heartbeatWindow(payload));
    m_heartbeat.start();
    send(m_auth.isEmpty() ? QStringLiteral("40") : QStringLiteral("40") + compact(m_auth));
}

void SocketIoClient::onSocketPacket(const QString &text)
{
    const auto packet = readPacket(text);
    if (!packet)
        return;
    const QChar type = packet->type;
    const QJsonDocument &data = packet->data;

    if (type == kConnect) {
        m_connected = true;
        m_sid = data.object().value(QLatin1String("sid")).toString();
        emit connected();
    } else if (type == kConnectError) {
        QString message = data.object().value(QLatin1String("message")).toString();
        if (message.isEmpty())
            message = packet->rawData;
        // Refused by the server: reconnecting with the same credentials would only repeat this.
        m_wantOpen = false;
        m_reconnectTimer.stop();
        teardown();
        emit connectError(message);
    } else if (type == kDisconnect) {
        // The server ended the session on purpose: do not reconnect.
        m_wantOpen = false;
        m_reconnectTimer.stop();
        const bool wasConnected = m_connected;
        teardown();
        if (wasConnected)
            emit disconnected(QStringLiteral("io server disconnect"));
    } else if (type == kEvent) {
        if (!m_connected || !data.isArray())
            return;
        QJsonArray args = data.array();
        if (args.isEmpty() || !args.first().isString())
            return;
        const QString name = args.takeAt(0).toString();
        emit eventReceived(name, args);
    }
}

void SocketIoClient::onLinkFailed(const QString &reason)
{
    if (!m_ws)
        return;
    const bool wasConnected = m_connected;
    teardown();
    if (wasConnected)
        emit disconnected(reason);
    else
        emit connectError(reason);
    scheduleReconnect();
}

void SocketIoClient::scheduleReconnect()
{
    // A slot above may have closed or reopened the client already.
    if (!m_wantOpen || m_ws || m_reconnectTimer.isActive())
        return;
    const auto wait = backoffDelay(m_timing, m_attempts, m_random());
    ++m_attempts;
    m_reconnectTimer.start(wait);
}
