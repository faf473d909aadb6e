// Selling while the backend is away, against the reference backend: a till in a child process
// keeps its sales on disk, is killed with SIGKILL between two sales and again while a sale is on
// its way, and once the backend is back every sale is booked exactly once, at its moment, with
// its amounts, stock and debt; a sale the backend refuses waits for the owner.
#include "ReferenceBackend.h"
#include "TestSupport.h"
#include "providers/AuthProvider.h"
#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Passes bytes between the till and the backend. While `holding`, the backend's answers are
// kept from the till (the sale is booked, its answer never arrives); dropHeld() hangs up on
// those. A backend that is not there is a connection closed at once.
class CutProxy : public QObject {
    Q_OBJECT
public:
    bool holding = false;
    explicit CutProxy(QUrl upstream) : m_upstream(std::move(upstream))
    {
        connect(&m_server, &QTcpServer::newConnection, this, &CutProxy::onConnection);
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int heldCount() const { return int(m_held.size()); }
    void dropHeld()
    {
        for (const QPointer<QTcpSocket> &client : std::as_const(m_held))
            if (client)
                client->abort();
        m_held.clear();
    }

private:
    void onConnection()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto *upstream = new QTcpSocket(client);
            upstream->connectToHost(m_upstream.host(), quint16(m_upstream.port()));
            connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
            connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
                const QByteArray bytes = upstream->readAll();
                if (!holding) {
                    client->write(bytes);
                } else if (!m_held.contains(client)) {
                    m_held << client;
                }
            });
            connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->abort(); });
            connect(upstream, &QTcpSocket::disconnected, client, [this, client] {
                if (!m_held.contains(client))
                    client->disconnectFromHost();
            });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    }
    QTcpServer m_server;
    QUrl m_upstream;
    QList<QPointer<QTcpSocket>> m_held;
};

// The till's process: one command a line in, one answer a line out.
class TillProcess {
public:
    TillProcess(const QString &folder, const QString &url, const QString &token, const QString &shop)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIVO_TEST_TIMEOUT_MS"), QStringLiteral("2000"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUIVO_BINARY_DIR "/tests/offline_till_driver"), {folder, url, token, shop});
    }
    ~TillProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // The next line that starts with one of `answers` (earlier lines, e.g. "sending", are kept).
    QString waitFor(const QStringList &answers, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_seen << line;
                for (const QString &a : answers)
                    if (line.startsWith(a))
                        return line;
            }
            if (m_process.state() == QProcess::NotRunning)
                return QStringLiteral("exited");
            m_process.waitForReadyRead(50);
            QCoreApplication::processEvents(); // the proxy lives in this process
        }
        return QStringLiteral("timed out");
    }
    QString ask(const QString &command, const QStringList &answers, int timeoutMs = 30000)
    {
        m_process.write(command.toUtf8() + '\n');
        return waitFor(answers, timeoutMs);
    }
    void killHard()
    {
        m_process.kill(); // SIGKILL: no clean-up of any kind
        m_process.waitForFinished();
    }
    QStringList seen() const { return m_seen; }

private:
    QProcess m_process;
    QStringList m_seen;
};

struct Sold {
    QString reference;
    QDateTime at;
    QString product;
    int qty;
    double total;
    double paid;
    bool hold;
};

} // namespace

class TstOfflineSales : public QObject {
    Q_OBJECT
    ReferenceBackend m_backend;
    std::unique_ptr<CutProxy> m_proxy;
    QString m_token, m_shop, m_tea, m_rice, m_gone, m_customer;
    const QString m_mobile = QStringLiteral("9876500044");

    QJsonObject post(const QString &path, const OrderedJson &body) { return await(m_backend.client.post(path, body)).toObject(); }
    QJsonArray list(const QString &path) { return await(m_backend.client.get(path)).toArray(); }
    double stockOf(const QString &id) { return await(m_backend.client.get("/products/" + id)).toObject().value("stock").toDouble(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_backend.start(), qPrintable(m_backend.error()));
        AuthProvider auth(m_backend.client, &m_backend.prefs, nullptr);
        await(auth.registerAccount("Lakshmi Stores", "lakshmi@shop.in", "secret1", "Grocery"));
        m_token = m_backend.credentials.m_values.value("token");
        m_shop = auth.accountOwnerId().value_or(QString());
        QVERIFY(!m_token.isEmpty() && !m_shop.isEmpty());
        m_tea = post("/products", OrderedJson().add("name", "Tea").add("price", 50).add("stock", 100)).value("_id").toString();
        m_rice = post("/products", OrderedJson().add("name", "Rice").add("price", 120).add("stock", 2)).value("_id").toString();
        m_gone = post("/products", OrderedJson().add("name", "Old soap").add("price", 10).add("stock", 10)).value("_id").toString();
        m_customer = post("/customers", OrderedJson().add("name", "Ravi").add("mobile", m_mobile)).value("_id").toString();
        QVERIFY(!m_tea.isEmpty() && !m_rice.isEmpty() && !m_gone.isEmpty() && !m_customer.isEmpty());
        m_proxy = std::make_unique<CutProxy>(QUrl(m_backend.server.url()));
    }
    void cleanupTestCase() { m_backend.finish(); }

    void twentySalesSurviveKillsAndAreBookedOnce()
    {
        QTemporaryDir folder;
        m_backend.server.stop();
        // Cash, card, pay-later to a known customer, and one hold among them.
        QList<Sold> sold;
        auto sell = [&](TillProcess &till, int i) {
            if (i == 5) {
                QCOMPARE(till.ask(QString("hold %1 50 1").arg(m_tea), {"held", "refused"}), QString("held"));
                sold << Sold{QString(), QDateTime(), m_tea, 1, 50, 0, true};
                return;
            }
            QString command;
            Sold s;
            switch (i % 4) {
            case 0: command = QString("sale %1 50 1 Cash 50").arg(m_tea); s = {{}, {}, m_tea, 1, 50, 50, false}; break;
            case 1: command = QString("sale %1 120 1 Card 120").arg(m_rice); s = {{}, {}, m_rice, 1, 120, 120, false}; break;
            case 2: command = QString("sale %1 50 2 Cash 40 %2 %3 Ravi").arg(m_tea, m_customer, m_mobile); s = {{}, {}, m_tea, 2, 100, 40, false}; break;
            default: command = QString("sale %1 50 3 Online 150").arg(m_tea); s = {{}, {}, m_tea, 3, 150, 150, false}; break;
            }
            const QString answer = till.ask(command, {"kept", "booked", "refused", "exited"});
            QVERIFY2(answer.startsWith("kept "), qPrintable(answer));
            const QStringList w = answer.split(' ');
            s.reference = w[1];
            s.at = QDateTime::fromString(w[2], Qt::ISODateWithMs);
            QVERIFY(s.at.isValid());
            sold << s;
        };
        {
            TillProcess till(folder.path(), m_proxy->url(), m_token, m_shop);
            QCOMPARE(till.waitFor({"ready"}), QString("ready"));
            for (int i = 1; i <= 10; ++i)
                sell(till, i);
            till.killHard(); // between the tenth and the eleventh sale
        }
        {
            TillProcess till(folder.path(), m_proxy->url(), m_token, m_shop);
            QCOMPARE(till.waitFor({"ready"}), QString("ready"));
            for (int i = 11; i <= 20; ++i)
                sell(till, i);
            // A sale of a product the owner deletes before the backend gets it.
            QVERIFY(till.ask(QString("sale %1 10 1 Cash 10").arg(m_gone), {"kept", "refused"}).startsWith("kept"));
            till.ask("rows", {"end"});
            QCOMPARE(till.seen().filter(QRegularExpression("^row .* waiting")).size(), 21);
        }
        QCOMPARE(sold.size(), 20);

        QVERIFY2(m_backend.server.restart(), qPrintable(m_backend.error()));
        await(m_backend.client.del("/products/" + m_gone));
        {
            // Killed while the first sale is on its way: booked by the backend, the answer held.
            m_proxy->holding = true;
            TillProcess till(folder.path(), m_proxy->url(), m_token, m_shop);
            QCOMPARE(till.waitFor({"ready"}), QString("ready"));
            till.ask("send", {"sending"});
            QTRY_VERIFY_WITH_TIMEOUT(m_proxy->heldCount() > 0, 10000);
            till.killHard();
            m_proxy->holding = false;
            m_proxy->dropHeld();
        }
        {
            TillProcess till(folder.path(), m_proxy->url(), m_token, m_shop);
            QCOMPARE(till.waitFor({"ready"}), QString("ready"));
            QCOMPARE(till.ask("send", {"round"}, 60000), QString("round 1 1"));
            till.ask("rows", {"end"});
            const QStringList rows = till.seen().filter(QRegularExpression("^row "));
            QCOMPARE(rows.size(), 1);
            QVERIFY2(rows.first().contains(" attention ") && rows.first().contains("not in this shop's catalogue"), qPrintable(rows.first()));
        }

        // Exactly twenty orders, each at its moment with its figures.
        const QJsonArray completed = list("/orders");
        QList<QJsonObject> found;
        for (const QJsonValue &v : completed)
            found << v.toObject();
        const QJsonArray held = list("/orders/held");
        QCOMPARE(found.size(), 20);
        qint64 teaSold = 0, riceSold = 0, debt = 0;
        for (const Sold &s : sold) {
            if (s.hold) {
                QCOMPARE(held.size(), 1);
                QCOMPARE(held.first().toObject().value("totalPrice").toDouble(), 50.0);
                continue;
            }
            int matches = 0;
            for (const QJsonObject &o : found) {
                if (QDateTime::fromString(o.value("createdAt").toString(), Qt::ISODateWithMs) != s.at)
                    continue;
                ++matches;
                QCOMPARE(o.value("totalPrice").toDouble(), s.total);
                QCOMPARE(o.value("payedAmount").toDouble(), s.paid);
                QCOMPARE(o.value("status").toString(), QString("completed"));
            }
            QCOMPARE(matches, 1);
            (s.product == m_tea ? teaSold : riceSold) += s.qty;
            debt += qint64(s.total - s.paid);
        }
        QCOMPARE(stockOf(m_tea), double(100 - teaSold));
        QCOMPARE(stockOf(m_rice), double(2 - riceSold)); // below zero: the goods had left the shop
        QVERIFY(2 - riceSold < 0);
        const QJsonObject ravi = await(m_backend.client.get("/customers/" + m_customer)).toObject();
        QCOMPARE(ravi.value("creditBalance").toDouble(), double(-debt));
        QVERIFY(debt > 0);
    }

    // The answer of a sale is lost on the way back: the till times out and keeps the sale;
    // sent later (its body now carries its moment) it is recognised as the booked one.
    void saleWhoseAnswerWasLostIsBookedOnce()
    {
        QTemporaryDir folder;
        const int before = int(list("/orders").size());
        const double stock = stockOf(m_tea);
        TillProcess till(folder.path(), m_proxy->url(), m_token, m_shop);
        QCOMPARE(till.waitFor({"ready"}), QString("ready"));
        m_proxy->holding = true;
        const QString answer = till.ask(QString("sale %1 50 1 Cash 50").arg(m_tea), {"kept", "booked", "refused"});
        QVERIFY2(answer.startsWith("kept"), qPrintable(answer));
        QCOMPARE(m_proxy->heldCount(), 1); // the backend had answered
        m_proxy->holding = false;
        m_proxy->dropHeld();
        QCOMPARE(till.ask("send", {"round"}), QString("round 0 0"));
        QCOMPARE(int(list("/orders").size()), before + 1);
        QCOMPARE(stockOf(m_tea), stock - 1);
    }
};

QTEST_GUILESS_MAIN(TstOfflineSales)
#include "tst_offlinesales.moc"
