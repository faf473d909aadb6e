#include <QtTest>
#include "TestSupport.h"
#include "providers/AuthProvider.h"
#include "providers/NotificationProvider.h"

namespace {

// Records what the holder asks of the channel and lets the test play the server's part.
class FakeSocket : public NotificationSocketService {
public:
    QStringList calls;
    Handlers handlers;
    void connect(QString token, Handlers h) override
    {
        calls << QStringLiteral("connect:") + token;
        handlers = std::move(h);
    }
    void disconnect() override
    {
        calls << QStringLiteral("disconnect");
        handlers = {};
    }
};

QByteArray note(const char *id, const char *type, bool isRead, bool isActive, const char *updatedAt)
{
    return QStringLiteral(R"({"_id":"%1","type":"%2","title":"T %1","message":"M","isRead":%3,"isActive":%4,"updatedAt":"%5"})")
        .arg(QLatin1String(id), QLatin1String(type), isRead ? QStringLiteral("true") : QStringLiteral("false"),
             isActive ? QStringLiteral("true") : QStringLiteral("false"), QLatin1String(updatedAt))
        .toUtf8();
}

QJsonObject object(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

QJsonObject pushed(const QByteArray &notificationJson)
{
    return object("{\"notification\":" + notificationJson + "}");
}

// n1 active/unread/Jan 3, n2 inactive/read/Jan 5, n3 active/unread/Jan 4 (server order kept on load).
const QByteArray kFeed = "[" + note("n1", "low_stock", false, true, "2025-01-03T00:00:00Z") + ","
    + note("n2", "low_stock", true, false, "2025-01-05T00:00:00Z") + ","
    + note("n3", "order", false, true, "2025-01-04T00:00:00Z") + "]";

struct Feed {
    ApiFixture api;
    FakeSocket *socket = new FakeSocket;
    NotificationProvider provider{api.client, std::unique_ptr<NotificationSocketService>(socket)};

    Feed() { api.server.on("GET", "/api/notifications", FakeHttpServer::Response::json(200, kFeed)); }

    QList<FakeHttpServer::Request> fetches() const { return api.server.requestsTo("GET", "/api/notifications"); }

    void bind(const QString &token = QStringLiteral("tok"), const QString &owner = QStringLiteral("owner-1"))
    {
        api.signIn(token);
        provider.bindAuth(NotificationSession{true, token, owner});
    }

    // Lets scheduled work run until `count` list requests have been answered.
    bool settle(int count)
    {
        return QTest::qWaitFor([&] { return fetches().size() == count && !provider.isLoading(); }, 5000);
    }

    QStringList ids() const
    {
        QStringList out;
        for (const AppNotification &n : provider.notifications())
            out << n.id;
        return out;
    }
};

} // namespace

class TstNotificationProvider : public QObject {
    Q_OBJECT
private slots:
    void signInOpensChannelThenLoads();
    void rebinding_data();
    void rebinding();
    void signOut_data();
    void signOut();
    void signOutWhileUnboundDoesNothing();
    void loadFailureKeepsList_data();
    void loadFailureKeepsList();
    void loadNeedsBoundOwner();
    void pushedNotificationsMergeAndSort();
    void pushedNotificationsThatAreDropped();
    void pushesKeepFeedOrder();
    void feedListsANotificationOnce();
    void clearEvent_data();
    void clearEvent();
    void markAsRead();
    void markAsReadSendsIdAsOneSegment_data();
    void markAsReadSendsIdAsOneSegment();
    void markAsReadFailure();
    void markAllAsRead();
    void markAllAsReadFailure_data();
    void markAllAsReadFailure();
    void reconnectionReloadsFeed();
    void answersOfAnEndedSessionAreDropped();
    void followsAuthProvider();
    void disposeClosesChannel();
};

void TstNotificationProvider::signInOpensChannelThenLoads()
{
    Feed f;
    QList<bool> loadingAtNotify;
    QObject::connect(&f.provider, &NotificationProvider::changed, [&] { loadingAtNotify << f.provider.isLoading(); });

    f.bind();
    QCOMPARE(f.socket->calls, QStringList{"connect:tok"});
    QVERIFY(f.fetches().isEmpty()); // the load runs after the current task, not inside bindAuth

    QVERIFY(f.settle(1));
    QCOMPARE(f.fetches().first().query, QString());
    QCOMPARE(f.ids(), (QStringList{"n1", "n2", "n3"})); // server's order
    QCOMPARE(f.provider.unreadCount(), 2);
    QCOMPARE(loadingAtNotify, (QList<bool>{true, false}));
}

void TstNotificationProvider::rebinding_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("rebinds");
    QTest::newRow("same session") << "tok" << "owner-1" << false;
    QTest::newRow("new token") << "tok-2" << "owner-1" << true;
    QTest::newRow("new owner") << "tok" << "owner-2" << true;
}

void TstNotificationProvider::rebinding()
{
    QFETCH(QString, token);
    QFETCH(QString, owner);
    QFETCH(bool, rebinds);
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));

    f.bind(token, owner);
    QCOMPARE(f.ids().size(), 3); // the old list stays until the new one arrives
    QTest::qWait(0);
    QVERIFY(f.settle(rebinds ? 2 : 1));
    const QStringList expected = rebinds ? QStringList{"connect:tok", "connect:" + token} : QStringList{"connect:tok"};
    QCOMPARE(f.socket->calls, expected);
    if (rebinds)
        QCOMPARE(f.fetches().last().header("authorization"), QByteArray("Bearer ") + token.toUtf8());
}

void TstNotificationProvider::signOut_data()
{
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<QVariant>("token");
    QTest::addColumn<QVariant>("owner");
    QTest::newRow("not authenticated") << false << QVariant("tok") << QVariant("owner-1");
    QTest::newRow("no token") << true << QVariant() << QVariant("owner-1");
    QTest::newRow("no owner") << true << QVariant("tok") << QVariant();
}

void TstNotificationProvider::signOut()
{
    QFETCH(bool, authenticated);
    QFETCH(QVariant, token);
    QFETCH(QVariant, owner);
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));

    QSignalSpy changed(&f.provider, &NotificationProvider::changed);
    NotificationSession session{authenticated, std::nullopt, std::nullopt};
    if (!token.isNull())
        session.token = token.toString();
    if (!owner.isNull())
        session.ownerId = owner.toString();
    f.provider.bindAuth(session);

    QVERIFY(f.provider.notifications().isEmpty());
    QCOMPARE(f.provider.unreadCount(), 0);
    QCOMPARE(f.socket->calls.last(), QStringLiteral("disconnect"));
    QCOMPARE(changed.count(), 0); // listeners hear of it right after the current task
    QTRY_COMPARE(changed.count(), 1);

    // The binding was forgotten: the same session again reopens and reloads.
    f.bind();
    QVERIFY(f.settle(2));
    QCOMPARE(f.socket->calls, (QStringList{"connect:tok", "disconnect", "connect:tok"}));
    QCOMPARE(f.ids().size(), 3);
}

void TstNotificationProvider::signOutWhileUnboundDoesNothing()
{
    Feed f;
    QSignalSpy changed(&f.provider, &NotificationProvider::changed);
    f.provider.bindAuth(NotificationSession{});
    QTest::qWait(0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(f.socket->calls.isEmpty());
}

void TstNotificationProvider::loadFailureKeepsList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})");
    QTest::newRow("not a list") << 200 << QByteArray(R"({"notifications":[]})");
    QTest::newRow("one element fails conversion") << 200 << QByteArray(R"([{"_id":"x"},{"_id":"y","productCount":"2"}])");
}

void TstNotificationProvider::loadFailureKeepsList()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));

    f.api.server.on("GET", "/api/notifications", FakeHttpServer::Response::json(status, body));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Fetch notifications error: .+")));
    const Failure failure = failureOf([&] { await(f.provider.fetchNotifications()); });
    QVERIFY2(failure.ok(), qPrintable(failure.text));
    QCOMPARE(f.ids(), (QStringList{"n1", "n2", "n3"}));
    QVERIFY(!f.provider.isLoading());
}

void TstNotificationProvider::loadNeedsBoundOwner()
{
    Feed f;
    QSignalSpy changed(&f.provider, &NotificationProvider::changed);
    await(f.provider.fetchNotifications());
    QVERIFY(f.api.server.requests().isEmpty());
    QCOMPARE(changed.count(), 0);
}

void TstNotificationProvider::pushedNotificationsMergeAndSort()
{
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));

    // n3 comes back read and newer; n4 is new but older than everything active.
    f.socket->handlers.onNotificationUpsert(pushed(note("n3", "order", true, true, "2025-01-06T00:00:00Z")));
    f.socket->handlers.onNotificationUpsert(pushed(note("n4", "order", false, true, "2025-01-01T00:00:00Z")));
    // n5 is inactive and the newest of all: it still goes after every active one.
    f.socket->handlers.onNotificationUpsert(pushed(note("n5", "order", false, false, "2025-02-01T00:00:00Z")));

    QCOMPARE(f.ids(), (QStringList{"n3", "n1", "n4", "n5", "n2"}));
    QVERIFY(f.provider.notifications().first().isRead); // replaced, not duplicated
    QCOMPARE(f.provider.unreadCount(), 3);
}

void TstNotificationProvider::pushedNotificationsThatAreDropped()
{
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    QSignalSpy changed(&f.provider, &NotificationProvider::changed);

    f.socket->handlers.onNotificationUpsert(object(R"({"notification":"n9"})"));
    f.socket->handlers.onNotificationUpsert(object(R"({"other":{}})"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Notification socket error: .*productCount")));
    f.socket->handlers.onNotificationUpsert(object(R"({"notification":{"_id":"n9","productCount":"many"}})"));

    QCOMPARE(f.ids(), (QStringList{"n1", "n2", "n3"}));
    QCOMPARE(changed.count(), 0);
}

// Each push lands where "replace it (or put it in front), then sort the whole feed, stable,
// active first and newest first" would put it; the holder gets there without the sort. Many
// equal dates, undated ones, moves both ways and clears (which leave the feed unsorted until
// the next push) in one deterministic run.
void TstNotificationProvider::pushesKeepFeedOrder()
{
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    QList<AppNotification> plain = f.provider.notifications();
    const auto plainUpsert = [&](const AppNotification &n) {
        const auto same = std::find_if(plain.begin(), plain.end(), [&](const AppNotification &o) { return o.id == n.id; });
        if (same != plain.end())
            *same = n;
        else
            plain.prepend(n);
        std::stable_sort(plain.begin(), plain.end(), [](const AppNotification &a, const AppNotification &b) {
            return a.isActive != b.isActive ? a.isActive : a.sortDate() > b.sortDate();
        });
    };
    const QStringList dates = {"2025-01-03T00:00:00Z", "2025-01-04T00:00:00Z", "2025-01-04T05:30:00+05:30", ""};
    quint32 seed = 12345;
    const auto next = [&](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 400; ++step) {
        if (next(10) == 0) {
            const QString type = next(2) ? "low_stock" : "order";
            f.socket->handlers.onNotificationsClear(object(QStringLiteral(R"({"type":"%1"})").arg(type).toUtf8()));
            for (AppNotification &n : plain)
                if (n.type == type)
                    n = n.cleared();
        } else {
            const QString id = QStringLiteral("n%1").arg(next(12));
            const QString date = dates[next(quint32(dates.size()))];
            QJsonObject json = object(note(qPrintable(id), next(2) ? "low_stock" : "order", next(2), next(4) != 0, "x"));
            json.remove("updatedAt");
            if (!date.isEmpty())
                json.insert(next(2) ? "updatedAt" : "createdAt", date);
            f.socket->handlers.onNotificationUpsert(QJsonObject{{"notification", json}});
            plainUpsert(AppNotification::fromJson(json));
        }
        QStringList want;
        for (const AppNotification &n : plain)
            want << QStringLiteral("%1 %2 %3").arg(n.id).arg(n.isRead).arg(n.isActive);
        QStringList got;
        for (const AppNotification &n : f.provider.notifications())
            got << QStringLiteral("%1 %2 %3").arg(n.id).arg(n.isRead).arg(n.isActive);
        QCOMPARE(got, want);
        QCOMPARE(f.provider.unreadCount(), int(std::count_if(plain.cbegin(), plain.cend(), [](const AppNotification &n) { return !n.isRead; })));
    }
}

// A feed that names a notification twice shows it once: pushes replace one, never a copy.
void TstNotificationProvider::feedListsANotificationOnce()
{
    Feed f;
    f.api.server.on("GET", "/api/notifications",
                    FakeHttpServer::Response::json(200, "[" + note("n1", "order", false, true, "2025-01-03T00:00:00Z") + ","
                                                            + note("n2", "order", false, true, "2025-01-04T00:00:00Z") + ","
                                                            + note("n1", "order", true, false, "2025-01-05T00:00:00Z") + "]"));
    f.bind();
    QVERIFY(f.settle(1));
    QCOMPARE(f.ids(), (QStringList{"n1", "n2"}));
    QCOMPARE(f.provider.unreadCount(), 2);
    f.socket->handlers.onNotificationUpsert(pushed(note("n1", "order", true, true, "2025-01-06T00:00:00Z")));
    QCOMPARE(f.ids(), (QStringList{"n1", "n2"}));
    QCOMPARE(f.provider.unreadCount(), 1);
}

void TstNotificationProvider::clearEvent_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("cleared");
    QTest::newRow("type low_stock") << QByteArray(R"({"type":"low_stock"})") << QStringList{"n1", "n2"};
    QTest::newRow("other type") << QByteArray(R"({"type":"expiry"})") << QStringList{};
    QTest::newRow("empty type") << QByteArray(R"({"type":""})") << QStringList{};
    QTest::newRow("no type") << QByteArray(R"({})") << QStringList{};
}

void TstNotificationProvider::clearEvent()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, cleared);
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    const QList<AppNotification> before = f.provider.notifications();

    f.socket->handlers.onNotificationsClear(object(payload));

    QCOMPARE(f.ids(), (QStringList{"n1", "n2", "n3"})); // order kept
    for (int i = 0; i < before.size(); ++i) {
        const AppNotification &was = before.at(i);
        const AppNotification &now = f.provider.notifications().at(i);
        const bool hit = cleared.contains(was.id);
        QCOMPARE(now.isRead, hit ? true : was.isRead);
        QCOMPARE(now.isActive, hit ? false : was.isActive);
        QCOMPARE(now.title, was.title);
    }
    QCOMPARE(f.provider.unreadCount(), cleared.isEmpty() ? 2 : 1);
}

void TstNotificationProvider::markAsRead()
{
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    f.api.server.on("PUT", "/api/notifications/n3/read",
                    FakeHttpServer::Response::json(200, note("n3", "order", true, true, "2025-01-07T00:00:00Z")));

    await(f.provider.markAsRead(QStringLiteral("n3")));

    const auto sent = f.api.server.requestsTo("PUT", "/api/notifications/n3/read");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().body, QByteArray("{}"));
    QCOMPARE(f.ids(), (QStringList{"n3", "n1", "n2"})); // upserted, so re-sorted
    QCOMPARE(f.provider.unreadCount(), 1);
}

void TstNotificationProvider::markAsReadSendsIdAsOneSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("target");
    QTest::newRow("slash") << "low/stock" << "/api/notifications/low%2Fstock/read";
    QTest::newRow("hash") << "n#3" << "/api/notifications/n%233/read";
    QTest::newRow("question mark") << "n?3" << "/api/notifications/n%3F3/read";
    QTest::newRow("blank and percent") << "n 3%" << "/api/notifications/n%203%25/read";
}

void TstNotificationProvider::markAsReadSendsIdAsOneSegment()
{
    QFETCH(QString, id);
    QFETCH(QString, target);
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    f.api.server.setFallback([](const FakeHttpServer::Request &) {
        return FakeHttpServer::Response::json(200, note("n3", "order", true, true, "2025-01-07T00:00:00Z"));
    });
    await(f.provider.markAsRead(id));
    QCOMPARE(f.api.server.last().method, QByteArray("PUT"));
    QCOMPARE(f.api.server.last().target, target);
}

void TstNotificationProvider::markAsReadFailure()
{
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    f.api.server.on("PUT", "/api/notifications/n3/read", FakeHttpServer::Response::json(500, R"({"message":"down"})"));

    const Failure failure = failureOf([&] { await(f.provider.markAsRead(QStringLiteral("n3"))); });
    QCOMPARE(failure.type, QStringLiteral("ServerException"));
    QCOMPARE(failure.text, QStringLiteral("down"));
    QCOMPARE(f.ids(), (QStringList{"n1", "n2", "n3"}));
    QCOMPARE(f.provider.unreadCount(), 2);
}

void TstNotificationProvider::markAllAsRead()
{
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    // The server's order is taken as it is, even when it differs from the feed's sorting.
    const QByteArray all = "[" + note("n2", "low_stock", true, false, "2025-01-05T00:00:00Z") + ","
        + note("n1", "low_stock", true, true, "2025-01-03T00:00:00Z") + ","
        + note("n3", "order", true, true, "2025-01-04T00:00:00Z") + "]";
    f.api.server.on("PUT", "/api/notifications/read-all", FakeHttpServer::Response::json(200, all));
    QSignalSpy changed(&f.provider, &NotificationProvider::changed);

    await(f.provider.markAllAsRead());

    const auto sent = f.api.server.requestsTo("PUT", "/api/notifications/read-all");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().body, QByteArray("{}"));
    QCOMPARE(f.ids(), (QStringList{"n2", "n1", "n3"}));
    QCOMPARE(f.provider.unreadCount(), 0);
    QCOMPARE(changed.count(), 1);
}

void TstNotificationProvider::markAllAsReadFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("type");
    QTest::newRow("rejected") << 400 << QByteArray(R"({"message":"nope"})") << "ApiException";
    QTest::newRow("not a list") << 200 << QByteArray(R"({"ok":true})") << "PlainError";
}

void TstNotificationProvider::markAllAsReadFailure()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    f.api.server.on("PUT", "/api/notifications/read-all", FakeHttpServer::Response::json(status, body));

    const Failure failure = failureOf([&] { await(f.provider.markAllAsRead()); });
    QTEST(failure.type, "type");
    QCOMPARE(f.ids(), (QStringList{"n1", "n2", "n3"}));
    QCOMPARE(f.provider.unreadCount(), 2);
}

void TstNotificationProvider::reconnectionReloadsFeed()
{
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    QSignalSpy changed(&f.provider, &NotificationProvider::changed);

    f.socket->handlers.onConnected(); // first connection: the bind already loads
    QCOMPARE(changed.count(), 1);
    QTest::qWait(0);
    QVERIFY(f.settle(1));

    // Pushes sent while the link was down are lost: a reconnection catches up over REST.
    f.socket->handlers.onDisconnected();
    QCOMPARE(changed.count(), 2);
    f.socket->handlers.onConnected();
    QVERIFY(f.settle(2));
    f.socket->handlers.onDisconnected();
    f.socket->handlers.onConnected();
    QVERIFY(f.settle(3));

    // A new session starts counting again.
    f.bind(QStringLiteral("tok-2"));
    QVERIFY(f.settle(4));
    f.socket->handlers.onConnected();
    QTest::qWait(0);
    QVERIFY(f.settle(4));
}

void TstNotificationProvider::answersOfAnEndedSessionAreDropped()
{
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    const QByteArray all = "[" + note("n1", "low_stock", true, true, "2025-01-03T00:00:00Z") + "]";
    f.api.server.on("PUT", "/api/notifications/read-all", FakeHttpServer::Response::json(200, all));

    auto load = f.provider.fetchNotifications();   // request under way
    auto markAll = f.provider.markAllAsRead();     // request under way
    f.provider.bindAuth(NotificationSession{});    // signed out meanwhile
    await(std::move(load));
    await(std::move(markAll));

    QVERIFY(f.provider.notifications().isEmpty());
    QVERIFY(!f.provider.isLoading());
}

void TstNotificationProvider::followsAuthProvider()
{
    Feed f;
    MemoryStore prefs;
    AuthProvider auth(f.api.client, &prefs, nullptr);
    QObject::connect(&auth, &AuthProvider::changed, &f.provider, [&] { f.provider.bindAuth(&auth); });
    f.api.server.on("POST", "/api/auth/login",
                    FakeHttpServer::Response::json(200, R"({"token":"jwt-1","_id":"cashier-1","ownerId":"owner-9"})"));

    await(auth.login(QStringLiteral("a@b.in"), QStringLiteral("secret1")));
    QCOMPARE(f.socket->calls, QStringList{"connect:jwt-1"});
    QVERIFY(f.settle(1));
    QCOMPARE(f.ids().size(), 3);

    await(auth.logout());
    QCOMPARE(f.socket->calls.last(), QStringLiteral("disconnect"));
    QVERIFY(f.provider.notifications().isEmpty());
}

void TstNotificationProvider::disposeClosesChannel()
{
    Feed f;
    f.bind();
    QVERIFY(f.settle(1));
    f.provider.dispose();
    QCOMPARE(f.socket->calls.last(), QStringLiteral("disconnect"));
    f.bind(QStringLiteral("tok-2"));
    QCOMPARE(f.socket->calls.count(QStringLiteral("connect:tok-2")), 0);
}

QTEST_MAIN(TstNotificationProvider)
#include "tst_notificationprovider.moc"
