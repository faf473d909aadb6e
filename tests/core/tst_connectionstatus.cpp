// The offline banner's rule: which text shows for the machine's connection, the outcome of the
// last backend request and the notification channel, and how a sequence of events moves it.
#include "shell/ConnectionStatus.h"
#include <QSignalSpy>
#include <QtTest>

using S = ConnectionStatus::State;
using R = ConnectionStatus::Request;
using C = ConnectionStatus::Channel;
// The columns of a data table pass through Qt's meta-type system, so the three enums are declared
// to it.
Q_DECLARE_METATYPE(ConnectionStatus::State)
Q_DECLARE_METATYPE(ConnectionStatus::Request)
Q_DECLARE_METATYPE(ConnectionStatus::Channel)

class TstConnectionStatus : public QObject {
    Q_OBJECT
private slots:
    // Taken together the rows give an order of precedence. No network means Offline; after that a
    // connected channel means Fine, even if the last request failed. Next an unreachable server
    // means ServerDown, and only then does a lost channel mean LiveLost. A channel that is opening
    // or not expected is not a complaint.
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
        // Fine is the one state without a text, and an empty text is what hides the banner.
        QCOMPARE(ConnectionStatus::textFor(state).isEmpty(), state == S::Fine);
    }

    // Sales kept on this machine: the banner counts them while the backend is away, counts down
    // while they go, and stays (amber) while any wait or need the owner.
    void waitingSales_data()
    {
        // The numbers overlap: unsent covers the sales still to go (left) and the refused ones
        // (attention), and shiftRows is the part of the queue that is not sales.
        QTest::addColumn<S>("state");
        QTest::addColumn<int>("unsent");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("attention");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<int>("shiftRows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mild");
        QTest::newRow("none, fine") << S::Fine << 0 << 0 << 0 << false << 0 << "" << false;
        QTest::newRow("offline with sales") << S::Offline << 3 << 3 << 0 << false << 0 << "Offline — 3 sales waiting" << false;
        QTest::newRow("one sale") << S::ServerDown << 1 << 1 << 0 << false << 0 << "Offline — 1 sale waiting" << false;
        QTest::newRow("offline, none waiting") << S::Offline << 0 << 0 << 0 << false << 0
                                               << ConnectionStatus::textFor(S::Offline) << false;
        // Of 5 unsent, 4 can still go and 1 was refused. The text counts only the 4.
        QTest::newRow("sending") << S::Fine << 5 << 4 << 1 << true << 0 << "Sending waiting sales — 4 left" << true;
        QTest::newRow("between tries") << S::Fine << 2 << 2 << 0 << false << 0 << "2 sales waiting to be sent" << true;
        QTest::newRow("only refused ones") << S::Fine << 1 << 0 << 1 << false << 0 << "1 sale needs attention — see Waiting sales" << true;
        // The shift's cash entries and close wait in the same queue: said as what they are.
        QTest::newRow("sales and a shift entry") << S::Offline << 3 << 3 << 0 << false << 1 << "Offline — 2 sales and 1 shift entry waiting"
                                                 << false;
        // Both rows in the queue are shift entries, so the sales part of the text drops out
        // instead of reading 0 sales.
        QTest::newRow("only shift entries") << S::ServerDown << 2 << 2 << 0 << false << 2 << "Offline — 2 shift entries waiting" << false;
        QTest::newRow("a shift entry between tries") << S::Fine << 1 << 1 << 0 << false << 1 << "1 shift entry waiting to be sent"
                                                     << true;
        // A lost channel keeps its own text even with sales waiting, but the banner is still mild.
        QTest::newRow("live channel lost") << S::LiveLost << 2 << 2 << 0 << false << 0 << ConnectionStatus::textFor(S::LiveLost) << true;
    }
    void waitingSales()
    {
        QFETCH(S, state);
        QFETCH(int, unsent);
        QFETCH(int, left);
        QFETCH(int, attention);
        QFETCH(bool, sending);
        QFETCH(int, shiftRows);
        QFETCH(QString, text);
        QFETCH(bool, mild);
        const ConnectionStatus::WaitingSales sales{unsent, left, attention, sending, shiftRows};
        QCOMPARE(ConnectionStatus::textFor(state, sales), text);
        ConnectionStatus status;
        // The object has no setter for its state, so each state is reached through the events that
        // cause it.
        if (state == S::Offline)
            status.setNetworkOnline(false);
        if (state == S::ServerDown)
            status.recordRequest(false);
        if (state == S::LiveLost) {
            // The channel has to be connected once before it can be lost. A sign-in whose channel
            // never opened stays Fine.
            status.setChannel(true, true);
            status.setChannel(true, false);
        }
        // The spy starts after the state is set up, so it counts only what setWaitingSales causes.
        QSignalSpy changed(&status, &ConnectionStatus::changed);
        status.setWaitingSales(sales);
        QCOMPARE(status.text(), text);
        QCOMPARE(status.visible(), !text.isEmpty());
        QCOMPARE(status.mild(), mild);
        // The signal is tied to a visible change. Offline with no sales keeps the text it had, so
        // none is sent; with 3 sales the text differs and one is sent.
        QCOMPARE(changed.count(), text == ConnectionStatus::textFor(state) ? 0 : 1);
    }

    // Events in order, and the banner after each: "-" hidden, else the state's first letter.
    void sequences_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("banners");
        // sign-in: channel opens; "up"/"down": the channel; "ok"/"fail": a request; "net0/net1"
        QTest::newRow("server stopped and restarted while signed in")
            << QStringList{"signin", "up", "down", "fail", "fail", "up", "ok"} << "--LSS--";
        QTest::newRow("first connection never opened is not a lost one")
            << QStringList{"signin", "down", "ok"} << "---";
        // While the network is away, the channel's loss changes nothing on the banner. It shows as
        // L once the network is back, until the channel reopens.
        QTest::newRow("network drops and returns") << QStringList{"signin", "up", "net0", "down", "net1", "up"} << "--OOL-";
        QTest::newRow("signed out while the server is down, it answers again")
            << QStringList{"fail", "ok"} << "S-";
        QTest::newRow("sign-out forgets the lost channel") << QStringList{"signin", "up", "down", "signout"} << "--L-";
    }
    void sequences()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, banners);
        ConnectionStatus status;
        // setChannel takes both flags at every call, so the test remembers whether it is signed in
        // between events.
        bool signedIn = false, connected = false;
        QString seen;
        for (const QString &e : events) {
            if (e == "signin" || e == "signout") {
                signedIn = e == "signin";
                // Signing in or out starts with a closed channel, so the connection of an earlier
                // session does not carry over.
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
        // The probe is set before the failure, with a 10 ms interval so that repeats come quickly.
        status.setProbe([&] { ++probes; }, 10);
        QSignalSpy changes(&status, &ConnectionStatus::changed);
        status.recordRequest(false);
        // Waiting for a second probe shows that the asking repeats and is not a single retry.
        QTRY_VERIFY(probes >= 2);
        status.recordRequest(true);
        const int after = probes;
        // 50 ms is five intervals, long enough for a timer that was left running to raise the
        // count.
        QTest::qWait(50);
        QCOMPARE(probes, after);
        // One change for going down and one for coming back: the probes in between do not signal
        // anything.
        QCOMPARE(changes.size(), 2);
    }
};

QTEST_MAIN(TstConnectionStatus)
#include "tst_connectionstatus.moc"
