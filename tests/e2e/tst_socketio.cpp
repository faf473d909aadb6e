/*
 * Drives the Socket.IO client and the notification service built on it against a real server run
 * by node in a child process. Each networked test starts its own server, opens a client with a
 * token, waits for signals or handler calls, then compares them with what the server printed. The
 * server's output is the shared evidence: its first line gives the port, and later lines are
 * counted as a log. That output is read only while the event loop runs, so checks on either side
 * mostly poll with QTRY macros. Two table tests cover the pure URL and delay functions without a
 * server.
 */
#include <QtTest>
#include "TestSupport.h"
#include "services/NotificationSocketService.h"
#include "services/SocketIoClient.h"

#include <QProcess>
#include <csignal>
#include <sys/types.h>

namespace {

// The real socket.io server (tests/socketio/server.js) in a child process.
class NodeServer {
public:
    // Runs on early returns too: a failed QVERIFY leaves the test function, and the child must not
    // outlive it.
    ~NodeServer() { stop(); }

    // Returns true once the server has printed its port. The number is read back from the output,
    // so callers can pass 0 and ask port() afterwards; passing an earlier port brings a server
    // back at the same address.
    bool start(quint16 port = 0, const QString &pingInterval = {}, const QString &pingTimeout = {})
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PORT"), QString::number(port));
        // An empty value sets nothing, so the variable keeps whatever the inherited environment
        // holds.
        if (!pingInterval.isEmpty())
            env.insert(QStringLiteral("PING_INTERVAL"), pingInterval);
        if (!pingTimeout.isEmpty())
            env.insert(QStringLiteral("PING_TIMEOUT"), pingTimeout);
        m_process->setProcessEnvironment(env);
        // Errors from node go straight to the test's own stderr, while stdout stays readable as
        // the log.
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Called from the event loop only, so a line the server has printed is not visible in
        // count() until the test waits or polls.
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, [this] {
            // Takes complete lines only; half a line stays buffered until the rest arrives,
            // otherwise one log entry could be split in two.
            while (m_process->canReadLine())
                m_lines << QString::fromUtf8(m_process->readLine()).trimmed();
        });
        // On a restart the old port line would satisfy the wait below at once, and old entries
        // would spoil the counts.
        m_lines.clear();
        m_process->start(QStringLiteral("node"), {QStringLiteral(QUIVO_SOURCE_DIR "/tests/socketio/server.js")});
        if (!m_process->waitForStarted(10000))
            return false;
        // Waits with the event loop running, which the readyRead handler above needs in order to
        // fill m_lines.
        if (!QTest::qWaitFor([this] { return !m_lines.isEmpty(); }, 15000))
            return false;
        // toUInt gives 0 for text that is not a number, so a first line such as an error text
        // makes start() fail.
        m_port = quint16(m_lines.first().toUInt());
        return m_port != 0;
    }

    void stop()
    {
        // Makes a second call harmless, as when the destructor follows an explicit stop().
        if (!m_process)
            return;
        // Also resets m_paused, so a server started later in the same object is not taken for a
        // paused one.
        resume();
        m_process->kill();
        // Reaps the child before its QProcess is destroyed, waiting five seconds at the most.
        m_process->waitForFinished(5000);
        m_process.reset();
    }

    // Freezes the server without ending it: the kernel keeps its connections open, so the client
    // sees silence and not a close. Needs a started process.
    void pause() { ::kill(pid_t(m_process->processId()), SIGSTOP); m_paused = true; }
    void resume()
    {
        if (m_paused && m_process)
            ::kill(pid_t(m_process->processId()), SIGCONT);
        m_paused = false;
    }

    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Matches whole lines, so the text must be complete, reason or token included.
    int count(const QString &line) const { return int(m_lines.count(line)); }
    QStringList lines() const { return m_lines; }

private:
    std::unique_ptr<QProcess> m_process;
    QStringList m_lines;
    quint16 m_port = 0;
    bool m_paused = false;
};

// Short waits for tests that retry: before jitter the delays run 20, 40, 80 and then stay at 100
// ms.
SocketIoClient::ReconnectTiming quickTiming()
{
    SocketIoClient::ReconnectTiming t;
    t.delay = std::chrono::milliseconds(20);
    t.delayMax = std::chrono::milliseconds(100);
    return t;
}

QJsonObject tokenAuth(const QString &token)
{
    QJsonObject auth;
    auth.insert(QStringLiteral("token"), token);
    return auth;
}

} // namespace

// Each networked test makes its own server and client, so no log, port or connection carries over
// from one to the next.
class TstSocketIo : public QObject {
    Q_OBJECT
private slots:
    void endpoint_data();
    void endpoint();
    void defaultBackoff_data();
    void defaultBackoff();
    void authAcceptedAndEventsDelivered();
    void serviceHandsPayloadsToHandlers();
    void refusedTokenIsReportedOnceWithoutRetry();
    void serviceReportsRefusal();
    void reconnectsAfterServerRestartWithToken();
    void silentServerIsDetectedAsDead();
};

// The scheme maps http to ws and https to wss, a port is kept only when given, and a trailing
// slash must not double the one before the path.
void TstSocketIo::endpoint_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("endpoint");
    QTest::newRow("http") << "http://localhost:3000" << "ws://localhost:3000/socket.io/?EIO=4&transport=websocket";
    QTest::newRow("https, default port") << "https://shop.example.in"
                                         << "wss://shop.example.in/socket.io/?EIO=4&transport=websocket";
    QTest::newRow("trailing slash") << "http://10.0.2.2:3000/" << "ws://10.0.2.2:3000/socket.io/?EIO=4&transport=websocket";
}

void TstSocketIo::endpoint()
{
    QFETCH(QString, server);
    QTEST(SocketIoClient::endpointFor(server).toString(), "endpoint");
}

void TstSocketIo::defaultBackoff_data()
{
    // The reference client's curve: 1 s doubling up to 5 s, jitter +-50 % chosen by the draw.
    QTest::addColumn<int>("attempt");
    QTest::addColumn<double>("random");
    QTest::addColumn<int>("expected");
    // The jitter is half the draw times the base delay. For the first attempt a draw of 0.25 gives
    // 1000 * 0.25 * 0.5 = 125 ms, taken off to make 875; for the second, 0.15 gives 150 ms, added
    // to 2000.
    QTest::newRow("first, no jitter") << 0 << 0.0 << 1000;
    QTest::newRow("first, jitter down") << 0 << 0.25 << 875;
    QTest::newRow("first, jitter up") << 0 << 0.999 << 1499;
    QTest::newRow("second, jitter up") << 1 << 0.15 << 2150;
    QTest::newRow("third") << 2 << 0.0 << 4000;
    QTest::newRow("capped") << 3 << 0.0 << 5000;
    // The cap applies after the jitter: 4000 + 1980 = 5980, cut to 5000.
    QTest::newRow("capped after jitter") << 2 << 0.99 << 5000;
    // Doubling 500 times exceeds every integer type, so the delay has to reach the cap without
    // overflowing on the way.
    QTest::newRow("many attempts") << 500 << 0.5 << 5000;
}

void TstSocketIo::defaultBackoff()
{
    QFETCH(int, attempt);
    QFETCH(double, random);
    QFETCH(int, expected);
    // A default-constructed timing is passed, so the rows also pin the default delay, cap and
    // jitter.
    QCOMPARE(SocketIoClient::backoffDelay(SocketIoClient::ReconnectTiming{}, attempt, random).count(), qint64(expected));
}

void TstSocketIo::authAcceptedAndEventsDelivered()
{
    NodeServer server;
    QVERIFY(server.start());
    SocketIoClient client;
    // The spies exist before open(), so no early signal can be missed.
    QSignalSpy connected(&client, &SocketIoClient::connected);
    QSignalSpy events(&client, &SocketIoClient::eventReceived);
    client.setServerUrl(server.url());
    client.setAuth(tokenAuth(QStringLiteral("good-token")));
    client.open();

    QTRY_COMPARE(connected.count(), 1);
    QVERIFY(client.isConnected());
    QVERIFY(!client.sid().isEmpty());
    QCOMPARE(server.count(QStringLiteral("accept good-token")), 1);

    // The client passes on even the malformed first payload; dropping it is left to the service,
    // as serviceHandsPayloadsToHandlers shows. Argument 0 is the event name and argument 1 the
    // array of its payloads.
    QTRY_COMPARE(events.count(), 3);
    QCOMPARE(events.at(0).at(0).toString(), QStringLiteral("notifications:upsert"));
    QCOMPARE(events.at(0).at(1).toJsonArray(), QJsonArray{QStringLiteral("not-an-object")});
    const QJsonObject upsert = events.at(1).at(1).toJsonArray().first().toObject();
    QCOMPARE(events.at(1).at(0).toString(), QStringLiteral("notifications:upsert"));
    QCOMPARE(upsert.value("notification").toObject().value("_id").toString(), QStringLiteral("n-1"));
    QCOMPARE(events.at(2).at(0).toString(), QStringLiteral("notifications:clear"));
    QCOMPARE(events.at(2).at(1).toJsonArray().first().toObject().value("type").toString(), QStringLiteral("low_stock"));

    QSignalSpy disconnected(&client, &SocketIoClient::disconnected);
    client.close();
    // Checked without polling: close() has to emit disconnected before it returns.
    QCOMPARE(disconnected.count(), 1);
    // This reason means that the client sent a disconnect packet; a connection merely dropped
    // would be logged with another one.
    QTRY_COMPARE(server.count(QStringLiteral("disconnect client namespace disconnect")), 1);
}

void TstSocketIo::serviceHandsPayloadsToHandlers()
{
    NodeServer server;
    QVERIFY(server.start());
    MemoryStore prefs;
    prefs.setValue(QStringLiteral("api_server_base_url"), server.url());
    ApiService api;
    // The service gets its server address through the ApiService, so the preferences must be read
    // before connect().
    QCoro::waitFor(api.hydrateFromPrefs(&prefs));

    QList<QJsonObject> upserts, clears;
    int connects = 0;
    NotificationSocketService service{&api};
    NotificationSocketService::Handlers handlers;
    handlers.onNotificationUpsert = [&](const QJsonObject &p) { upserts << p; };
    handlers.onNotificationsClear = [&](const QJsonObject &p) { clears << p; };
    handlers.onConnected = [&] { ++connects; };
    handlers.onDisconnected = [] {};
    service.connect(QStringLiteral("good-token"), handlers);

    // The clear event is the last of the three the server sends, so once it is here the earlier
    // ones have been handled and plain compares are enough.
    QTRY_COMPARE(clears.size(), 1);
    QCOMPARE(connects, 1);
    QCOMPARE(upserts.size(), 1); // the non-object payload is ignored
    QCOMPARE(upserts.first().value("notification").toObject().value("title").toString(), QStringLiteral("Low stock"));
    QCOMPARE(clears.first().value("type").toString(), QStringLiteral("low_stock"));

    service.disconnect();
    QVERIFY(!service.isConnected());
    QTRY_COMPARE(server.count(QStringLiteral("disconnect client namespace disconnect")), 1);
}

void TstSocketIo::refusedTokenIsReportedOnceWithoutRetry()
{
    NodeServer server;
    QVERIFY(server.start());
    SocketIoClient client;
    client.setReconnectTiming(quickTiming()); // a retry loop would show up many times over
    QSignalSpy errors(&client, &SocketIoClient::connectError);
    QSignalSpy attempts(&client, &SocketIoClient::reconnectAttempt);
    QSignalSpy connected(&client, &SocketIoClient::connected);
    client.setServerUrl(server.url());
    client.setAuth(tokenAuth(QStringLiteral("bad-token")));
    client.open();

    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("unauthorized"));
    // With delays of at most 100 ms, 800 ms would hold several retries, each bringing another
    // error.
    QVERIFY(!errors.wait(800));
    QCOMPARE(attempts.count(), 0);
    QCOMPARE(connected.count(), 0);
    QCOMPARE(server.count(QStringLiteral("attempt bad-token")), 1);
}

void TstSocketIo::serviceReportsRefusal()
{
    NodeServer server;
    QVERIFY(server.start());
    MemoryStore prefs;
    prefs.setValue(QStringLiteral("api_server_base_url"), server.url());
    ApiService api;
    QCoro::waitFor(api.hydrateFromPrefs(&prefs));

    int connects = 0, disconnects = 0;
    NotificationSocketService service{&api};
    NotificationSocketService::Handlers handlers;
    handlers.onConnected = [&] { ++connects; };
    handlers.onDisconnected = [&] { ++disconnects; };
    // Must be set before connect(). It keeps the line out of the output and also fails the test if
    // the message never comes.
    QTest::ignoreMessage(QtDebugMsg, "Notification socket connect error: unauthorized");
    service.connect(QStringLiteral("expired-token"), handlers);

    // A refusal reaches the caller through onDisconnected, although onConnected was never called.
    QTRY_COMPARE(disconnects, 1);
    QCOMPARE(connects, 0);
    QCOMPARE(server.count(QStringLiteral("reject expired-token")), 1);
}

void TstSocketIo::reconnectsAfterServerRestartWithToken()
{
    NodeServer server;
    QVERIFY(server.start());
    // The client keeps its URL, so the second server has to listen on this same port.
    const quint16 port = server.port();
    SocketIoClient client;
    client.setReconnectTiming(quickTiming());
    QSignalSpy connected(&client, &SocketIoClient::connected);
    QSignalSpy disconnected(&client, &SocketIoClient::disconnected);
    QSignalSpy attempts(&client, &SocketIoClient::reconnectAttempt);
    client.setServerUrl(server.url());
    client.setAuth(tokenAuth(QStringLiteral("good-token")));
    client.open();
    QTRY_COMPARE(connected.count(), 1);

    server.stop();
    QTRY_COMPARE(disconnected.count(), 1);
    QVERIFY(!client.isConnected());
    // Attempts against the closed port fail and are retried.
    QTRY_VERIFY(attempts.count() >= 2);

    QVERIFY(server.start(port));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 10000);
    // start() emptied the log, so these counts cover the second run alone.
    QCOMPARE(server.count(QStringLiteral("attempt good-token")), 1); // the token went out again
    QCOMPARE(server.count(QStringLiteral("accept good-token")), 1);
}

void TstSocketIo::silentServerIsDetectedAsDead()
{
    NodeServer server;
    // The server pings every 300 ms and allows 200 ms more, so a client may call the link dead
    // after about 500 ms of silence.
    QVERIFY(server.start(0, QStringLiteral("300"), QStringLiteral("200")));
    SocketIoClient client;
    SocketIoClient::ReconnectTiming timing;
    // Even with the jitter taking off half, the first retry is 30 s away, far beyond the end of
    // the test.
    timing.delay = timing.delayMax = std::chrono::milliseconds(60000); // watch one loss only
    client.setReconnectTiming(timing);
    QSignalSpy connected(&client, &SocketIoClient::connected);
    QSignalSpy disconnected(&client, &SocketIoClient::disconnected);
    client.setServerUrl(server.url());
    client.setAuth(tokenAuth(QStringLiteral("good-token")));
    client.open();
    QTRY_COMPARE(connected.count(), 1);

    // Several heartbeats pass: the client answers the server's pings, so nobody drops the link.
    QVERIFY(!disconnected.wait(1500));
    // 1500 ms hold about five pings; one left unanswered would have made the server log this
    // reason.
    QCOMPARE(server.count(QStringLiteral("disconnect ping timeout")), 0);

    // The socket stays open, so only the missing pings can tell the client that the server is
    // gone.
    server.pause();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
    QCOMPARE(disconnected.first().first().toString(), QStringLiteral("ping timeout"));
    QVERIFY(!client.isConnected());
}

QTEST_MAIN(TstSocketIo)
#include "tst_socketio.moc"
