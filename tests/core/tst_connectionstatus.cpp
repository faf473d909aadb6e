// The offline banner's rule: which text shows for the machine's connection, the outcome of the
// last backend request and the notification channel, and how a sequence of events moves it.
#include "shell/ConnectionStatus.h"
#include <QSignalSpy>
#include <QtTest>

using S = ConnectionStatus::State;
using R = ConnectionStatus::Request;
using C = ConnectionStatus::Channel;
// The enums travel through QVariant in the data tables below, and these declarations let addColumn
// and QFETCH handle them by type.
Q_DECLARE_METATYPE(ConnectionStatus::State)
Q_DECLARE_METATYPE(ConnectionStatus::Request)
Q_DECLARE_METATYPE(ConnectionStatus::Channel)

class TstConnectionStatus : public QObject {
    Q_OBJECT
private slots:
    // The rows fix an order of precedence: no network wins first, then a connected channel clears
    // an unreachable request, then an unreachable request beats a lost channel. A lost channel
    // gets its own state only when the request side raises no complaint.
    void rule_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<R>("request");
        QTest::addColumn<C>("channel");
        QTest::addColumn<S>("state");
        QTest::newRow("all fine") << true << R::Answered << C::Connected << S::Fine;
        QTest::newRow("nothing known yet") << true << R::Unknown << C::NotExpected << S::Fine;
        QTest::newRow("channel still opening") << true << R::Answered << C::Opening << S::Fine;
        QTest::newRow("no network beats everything") << false << R::Unreachable << C::Lost << S::Offline;
        QTest::newRow("no network, server fine before") << false << R::Answered << C::Connected << S::Offline;
        QTest::newRow("server not answering, signed out") << true << R::Unreachable << C::NotExpected << S::ServerDown;
        QTest::newRow("server not answering, channel lost") << true << R::Unreachable << C::Lost << S::ServerDown;
        QTest::newRow("open channel proves the server answers") << true << R::Unreachable << C::Connected << S::Fine;
        QTest::newRow("only the channel lost") << true << R::Answered << C::Lost << S::LiveLost;
    }
    void rule()
    {
        QFETCH(bool, online);
        QFETCH(R, request);
        QFETCH(C, channel);
        QFETCH(S, state);
        QCOMPARE(ConnectionStatus::stateFor(online, request, channel), state);
        // Ties text to state in both directions: Fine must have no text and every other state in
        // the table must have some.
        QCOMPARE(ConnectionStatus::textFor(state).isEmpty(), state == S::Fine);
    }

    // Events in order, and the banner after each: "-" hidden, else the state's first letter.
    void sequences_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("banners");
        // sign-in: channel opens; "up"/"down": the channel; "ok"/"fail": a request; "net0/net1"
        QTest::newRow("server stopped and restarted while signed in")
            << QStringList{"signin", "up", "down", "fail", "fail", "up", "ok"} << "--LSS--";
        // The channel was never up after signin, so "down" here must not give the L that the row
        // above gets for its "down".
        QTest::newRow("first connection never opened is not a lost one")
            << QStringList{"signin", "down", "ok"} << "---";
        QTest::newRow("network drops and returns") << QStringList{"signin", "up", "net0", "down", "net1", "up"} << "--OOL-";
        QTest::newRow("signed out while the server is down, it answers again")
            << QStringList{"fail", "ok"} << "S-";
        // After "down" the banner is L; signout passes false for both flags, and that alone has to
        // hide it.
        QTest::newRow("sign-out forgets the lost channel") << QStringList{"signin", "up", "down", "signout"} << "--L-";
    }
    void sequences()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, banners);
        ConnectionStatus status;
        bool signedIn = false, connected = false;
        QString seen;
        for (const QString &e : events) {
            if (e == "signin" || e == "signout") {
                // Both sign-in and sign-out start with a closed channel, so a connection from
                // before cannot leak into the next session.
                signedIn = e == "signin";
                connected = false;
                status.setChannel(signedIn, connected);
            } else if (e == "up" || e == "down") {
                connected = e == "up";
                status.setChannel(signedIn, connected);
            } else if (e == "ok" || e == "fail") {
                status.recordRequest(e == "ok");
            } else {
                status.setNetworkOnline(e == "net1");
            }
            const S s = status.state();
            // Appends one character per event, so the length of the expected string must equal the
            // number of events. Any state not named here would show as L.
            seen += s == S::Fine ? '-' : s == S::Offline ? 'O' : s == S::ServerDown ? 'S' : 'L';
            QCOMPARE(status.visible(), s != S::Fine);
        }
        QCOMPARE(seen, banners);
    }

    // While the server is not answering it is asked again; the asking stops once it answers.
    void probesOnlyWhileTheServerIsDown()
    {
        ConnectionStatus status;
        int probes = 0;
        status.setProbe([&] { ++probes; }, 10);
        QSignalSpy changes(&status, &ConnectionStatus::changed);
        status.recordRequest(false);
        // Waits for at least two calls, which shows that the probe repeats and is not a single
        // retry.
        QTRY_VERIFY(probes >= 2);
        status.recordRequest(true);
        const int after = probes;
        // Runs the event loop well past the interval of 10 given above, so a probe still scheduled
        // would fire and raise the count.
        QTest::qWait(50);
        QCOMPARE(probes, after);
        // One change for the failure and one for the recovery; the repeated probes in between must
        // not signal.
        QCOMPARE(changes.size(), 2);
    }
};

QTEST_MAIN(TstConnectionStatus)
#include "tst_connectionstatus.moc"
