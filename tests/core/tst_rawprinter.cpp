// The till's direct printer: its settings, and jobs sent to a fake network printer, to device
// files and to a scripted spooler, with the messages a cashier reads when the printer is off.
#include "FakeNetworkPrinter.h"
#include "TestSupport.h"
#include "print/RawPrinter.h"
#include "services/KeyValueStore.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Kind = PrinterSettings::Kind;

namespace {
PrinterSettings network(const QString &address)
{
    PrinterSettings s;
    s.kind = Kind::Network;
    s.networkAddress = address;
    return s;
}

PrinterSettings device(const QString &path)
{
    PrinterSettings s;
    s.kind = Kind::Device;
    s.devicePath = path;
    return s;
}

// The failure's message, or "" when the job went through.
QString sendAndCatch(RawPrinter &printer, const QByteArray &data)
{
    try {
        await(printer.send(data, QStringLiteral("Receipt")));
    } catch (const PrinterError &e) {
        return e.message();
    }
    return {};
}

class ScriptedSpooler : public RawSpooler {
public:
    QString sendRaw(const QString &printer, const QString &document, const QByteArray &data) override
    {
        calls << QStringList{printer, document, QString::fromLatin1(data.toHex())};
        return answer;
    }
    QList<QStringList> calls;
    QString answer;
};

const QByteArray kJob = QByteArrayLiteral("\x1b@Receipt\n\x1dV\x42\x00");
const RawPrinter::Timeouts kQuick{1000, 1000};
} // namespace

class TstRawPrinter : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("IPv4 with port") << "192.168.1.50:9100" << "192.168.1.50" << 9100;
        QTest::newRow("port left out: 9100") << " 192.168.1.50 " << "192.168.1.50" << 9100;
        QTest::newRow("host name") << "counter-printer.local:9101" << "counter-printer.local" << 9101;
        QTest::newRow("IPv6 in brackets") << "[fe80::1]:9100" << "fe80::1" << 9100;
        QTest::newRow("IPv6 without port") << "[::1]" << "::1" << 9100;
        QTest::newRow("port 0") << "printer:0" << "" << 0;
        QTest::newRow("port too large") << "printer:65536" << "" << 0;
        QTest::newRow("empty port") << "printer:" << "" << 0;
        QTest::newRow("signed port") << "printer:+80" << "" << 0;
        QTest::newRow("a URL") << "http://printer:9100" << "" << 0;
        QTest::newRow("IPv6 without brackets") << "fe80::1:9100" << "" << 0;
        QTest::newRow("blank in the name") << "my printer:9100" << "" << 0;
        QTest::newRow("user part") << "me@printer:9100" << "" << 0;
        QTest::newRow("empty") << "" << "" << 0;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        const std::optional<NetworkAddress> a = NetworkAddress::parse(text);
        QCOMPARE(a.has_value(), port != 0);
        if (!a)
            return;
        QCOMPARE(a->host, host);
        QCOMPARE(int(a->port), port);
    }

    void preferences()
    {
        MemoryStore prefs;
        const PrinterSettings defaults = PrinterSettings::load(prefs);
        QCOMPARE(defaults.kind, Kind::System);
        QCOMPARE(defaults.columns, 48);
        QVERIFY(!defaults.rupee);
        QVERIFY(!defaults.cashDrawer);
        QVERIFY(!defaults.opensDrawer());

        PrinterSettings s = network(QStringLiteral("10.0.0.7"));
        s.columns = 32;
        s.rupee = EscPos::RupeeGlyph{61, 0xa5};
        s.cashDrawer = true;
        s.save(prefs);
        const PrinterSettings back = PrinterSettings::load(prefs);
        QCOMPARE(back.kind, Kind::Network);
        QCOMPARE(back.target(), QStringLiteral("10.0.0.7:9100"));
        QCOMPARE(back.columns, 32);
        QCOMPARE(back.rupee, s.rupee);
        QVERIFY(back.opensDrawer());

        // Values edited by hand that make no sense fall back to the defaults.
        prefs.setValue(QStringLiteral("pos/printerKind"), QStringLiteral("laser"));
        prefs.setValue(QStringLiteral("pos/paperColumns"), QStringLiteral("4000"));
        prefs.setValue(QStringLiteral("pos/rupeeByte"), QStringLiteral("0x1b"));
        const PrinterSettings odd = PrinterSettings::load(prefs);
        QCOMPARE(odd.kind, Kind::System);
        QCOMPARE(odd.columns, 48);
        QVERIFY(!odd.rupee);
        QVERIFY(!odd.opensDrawer()); // the drawer needs a direct printer
    }

    void networkJob()
    {
        FakeNetworkPrinter fake;
        RawPrinter printer(network(fake.address()), nullptr, kQuick);
        QCOMPARE(sendAndCatch(printer, kJob), QString());
        QTRY_COMPARE(fake.jobs().size(), 1);
        QCOMPARE(fake.jobs().first(), kJob);
        // Each job its own connection.
        QCOMPARE(sendAndCatch(printer, kJob + kJob), QString());
        QTRY_COMPARE(fake.jobs().size(), 2);
        QCOMPARE(fake.jobs().last(), kJob + kJob);
    }

    // A long receipt still going out and the drawer opened meanwhile: the printer gets them
    // one after the other, in that order (the drawer's job starts once the receipt is sent).
    void jobsGoInTurn()
    {
        FakeNetworkPrinter fake;
        RawPrinter printer(network(fake.address()), nullptr, {2000, 5000});
        const QByteArray receipt(8 * 1024 * 1024, 'r');
        const QByteArray pulse = QByteArrayLiteral("\x1b@\x1bp\x00\x19\xfa");
        QStringList done;
        auto first = [](RawPrinter &p, QByteArray data, QStringList &done) -> QCoro::Task<void> {
            co_await p.send(data, QStringLiteral("Receipt"));
            done << QStringLiteral("receipt");
        }(printer, receipt, done);
        auto second = [](RawPrinter &p, QByteArray data, QStringList &done) -> QCoro::Task<void> {
            co_await p.send(data, QStringLiteral("Cash drawer"));
            done << QStringLiteral("drawer");
        }(printer, pulse, done);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 10000);
        QCOMPARE(done, (QStringList{QStringLiteral("receipt"), QStringLiteral("drawer")}));
        QTRY_COMPARE(fake.jobs().size(), 2);
        QCOMPARE(fake.jobs()[0].size(), receipt.size());
        QCOMPARE(fake.jobs()[1], pulse);

        // A failed job does not hold up the next.
        RawPrinter unset(network(QString()), nullptr, kQuick);
        QVERIFY(!sendAndCatch(unset, kJob).isEmpty());
        QCOMPARE(sendAndCatch(printer, kJob), QString());
    }

    void networkFailures_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("switched off") << "off" << "refused the connection: is it switched on";
        QTest::newRow("out of paper, taking nothing") << "stalled" << "stopped taking the receipt";
        QTest::newRow("no such host") << "unknown" << "printer.invalid";
        QTest::newRow("address nobody answers") << "unreachable" << "192.0.2.1:9100";
        QTest::newRow("address not set") << "unset" << "Printer not set up: Enter the printer's address";
    }
    void networkFailures()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        FakeNetworkPrinter fake;
        QString address = fake.address();
        QByteArray data = kJob;
        if (situation == QLatin1String("off"))
            fake.switchOff();
        if (situation == QLatin1String("stalled")) {
            fake.setStalled(true);
            data = QByteArray(48 * 1024 * 1024, 'x'); // more than the system's buffers hold
        }
        if (situation == QLatin1String("unknown"))
            address = QStringLiteral("printer.invalid:9100");
        if (situation == QLatin1String("unreachable"))
            address = QStringLiteral("192.0.2.1"); // documentation range: never routed
        if (situation == QLatin1String("unset"))
            address.clear();
        RawPrinter printer(network(address), nullptr, {700, 700});
        const QString error = sendAndCatch(printer, data);
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(fake.jobs().isEmpty());
    }

    // A device file: the printer itself (here a pipe with a reader), never an ordinary file.
    void deviceJob()
    {
        const QString path = m_dir.filePath(QStringLiteral("lp0"));
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        const int reader = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        RawPrinter printer(device(path), nullptr, kQuick);
        QCOMPARE(sendAndCatch(printer, kJob), QString());
        char buffer[256];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
        QCOMPARE(QByteArray(buffer, int(n)), kJob);
    }

    void deviceFailures_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("unplugged: no device") << "missing" << "is not there: is it plugged in and switched on?";
        QTest::newRow("an ordinary file") << "file" << "is not a printer device";
        QTest::newRow("nothing behind the device") << "noreader" << "is not answering: is it switched on?";
        QTest::newRow("takes no more data") << "stalled" << "stopped taking the receipt";
        QTest::newRow("not writable") << "readonly" << "Quivo may not write to";
        QTest::newRow("relative path") << "relative" << "Printer not set up: Enter the device's full path";
    }
    void deviceFailures()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(situation);
        const QByteArray native = path.toLocal8Bit();
        QByteArray data = kJob;
        int reader = -1;
        if (situation == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (situation != QLatin1String("missing") && situation != QLatin1String("relative")) {
            QCOMPARE(::mkfifo(native.constData(), situation == QLatin1String("readonly") ? 0400 : 0600), 0);
        }
        if (situation == QLatin1String("readonly") && ::geteuid() == 0)
            QSKIP("root may write anywhere");
        if (situation == QLatin1String("stalled") || situation == QLatin1String("readonly")) {
            reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
            data = QByteArray(1024 * 1024, 'x'); // a pipe holds 64 KiB
        }
        RawPrinter printer(device(situation == QLatin1String("relative") ? QStringLiteral("dev/lp0") : path), nullptr,
                           {500, 500});
        const QString error = sendAndCatch(printer, data);
        if (reader >= 0)
            ::close(reader);
        QVERIFY2(error.contains(message), qPrintable(error));
        if (situation == QLatin1String("file"))
            QCOMPARE(QFileInfo(path).size(), 0); // left as it was
    }

    void spooler()
    {
        PrinterSettings s;
        s.kind = Kind::Spooler;
        s.spoolerPrinter = QStringLiteral("EPSON TM-T82");
        ScriptedSpooler spooler;
        RawPrinter printer(s, &spooler);
        QCOMPARE(sendAndCatch(printer, kJob), QString());
        QCOMPARE(spooler.calls.size(), 1);
        QCOMPARE(spooler.calls[0], (QStringList{QStringLiteral("EPSON TM-T82"), QStringLiteral("Receipt"),
                                                QString::fromLatin1(kJob.toHex())}));
        spooler.answer = QStringLiteral("The printer EPSON TM-T82 is offline");
        QCOMPARE(sendAndCatch(printer, kJob), spooler.answer);

        // Where the system has no such queue (this machine).
        RawPrinter without(s, nullptr);
        QVERIFY(sendAndCatch(without, kJob).contains(QStringLiteral("Windows only")));
    }
};

QTEST_GUILESS_MAIN(TstRawPrinter)
#include "tst_rawprinter.moc"
