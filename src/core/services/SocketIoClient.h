#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;

// A Socket.IO v5 client (Engine.IO v4, websocket transport only, default namespace).
//
// The server drives the heartbeat: it pings, we answer. A link that has not been pinged within
// pingInterval + pingTimeout is dead. After a lost link the client reconnects with exponential
// backoff and sends the auth object again. A refused CONNECT (the server's middleware said no)
// is reported once and ends the session: retrying with the same credentials cannot succeed.
class SocketIoClient : public QObject {
    Q_OBJECT
public:
    struct ReconnectTiming {
        std::chrono::milliseconds delay{1000};
        std::chrono::milliseconds delayMax{5000};
        double randomizationFactor = 0.5;
        // How long one attempt may take until the server's open packet.
        std::chrono::milliseconds connectTimeout{20000};
    };

    explicit SocketIoClient(QObject *parent = nullptr);
    ~SocketIoClient() override;

    // "http(s)://host:port" of the server; the socket goes to its "/socket.io/" endpoint.
    void setServerUrl(const QString &serverUrl);
    // Sent with every CONNECT, including those after a reconnection.
    void setAuth(const QJsonObject &auth) { m_auth = auth; }
    QJsonObject auth() const { return m_auth; }
    void setReconnectTiming(const ReconnectTiming &timing) { m_timing = timing; }
    // Random numbers in [0, 1) for the backoff jitter.
    void setRandomSource(std::function<double()> random) { m_random = std::move(random); }

    // Starts connecting; does nothing while a connection is open or being opened.
    void open();
    // Closes the connection and stops reconnecting.
    void close();

    bool isConnected() const { return m_connected; }
    QString sid() const { return m_sid; }

    static QUrl endpointFor(const QString &serverUrl);

    // How long the link may go without a ping: the open packet's pingInterval + pingTimeout in
    // milliseconds. Each must be a whole number from 1 to 2^31 - 1, else the server defaults
    // (25000, 20000) stand in; the sum is capped at the longest interval a timer takes.
    static int heartbeatWindow(const QString &openPayload);

    // A Socket.IO packet (what follows the Engine.IO message type) taken apart.
    struct Packet {
        QChar type;         // '0' connect, '1' disconnect, '2' event, '4' connect error, …
        QString rawData;    // what follows the namespace and the acknowledgement id
        QJsonDocument data; // rawData as JSON; null when it is not
    };
    // None for an empty packet or one for a namespace other than the default.
    static std::optional<Packet> readPacket(const QString &packet);

    // The wait before reconnection attempt number `attempt` (0-based) for a random draw in [0, 1).
    static std::chrono::milliseconds backoffDelay(const ReconnectTiming &timing, int attempt, double random);

signals:
    void connected();
    void disconnected(const QString &reason);
    // The CONNECT was refused or the link could not be established.
    void connectError(const QString &message);
    // A transport failure on an established link (followed by disconnected()).
    void error(const QString &message);
    void eventReceived(const QString &name, const QJsonArray &args);
    // A reconnection attempt (1-based count since the last successful open) is starting.
    void reconnectAttempt(int attempt);

private:
    void startAttempt();
    void onTextMessage(const QString &frame);
    void onEngineOpen(const QString &payload);
    void onSocketPacket(const QString &packet);
    void onLinkFailed(const QString &reason);
    void scheduleReconnect();
    // Graceful: a closing handshake on an open link; otherwise the socket is dropped.
    void teardown(bool graceful = false);
    void send(const QString &frame);

    QUrl m_endpoint;
    QJsonObject m_auth;
    ReconnectTiming m_timing;
    std::function<double()> m_random;

    QPointer<QWebSocket> m_ws;
    QTimer m_heartbeat;
    QTimer m_openTimeout;
    QTimer m_reconnectTimer;
    bool m_wantOpen = false;
    bool m_engineOpen = false;
    bool m_connected = false;
    int m_attempts = 0;
    QString m_sid;
    QString m_lastTransportError;
};
