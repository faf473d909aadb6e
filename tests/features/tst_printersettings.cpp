// The printer settings screen's model: what it reads and stores, what it refuses, who may
// change it, and the test page it sends.
#include "EscPosReader.h"
#include "FakeNetworkPrinter.h"
#include "TestSupport.h"
#include "printing/PrinterSettingsScreenModel.h"
#include "providers/AuthProvider.h"
#include "shell/MessageBar.h"

#include <QJsonDocument>
#include <QtTest>

using Response = FakeHttpServer::Response;
using Kind = PrinterSettings::Kind;

namespace {
// Stands in where a test needs only a spooler that exists. sendRaw() hands back an empty string
// for each job, and no test here prints through it.
class NullSpooler : public RawSpooler {
public:
    QString sendRaw(const QString &, const QString &, const QByteArray &) override { return {}; }
};

// A settings screen signed in with a given role. Members are destroyed in reverse order, so the
// model goes before the message bar, the store and the provider it was given pointers to; keep it
// declared last.
struct Screen {
    ApiFixture api;
    AuthProvider auth{api.client, &api.prefs, nullptr};
    MessageBar messages;
    // Apart from api.prefs, which the login uses, so an empty m_values here means that no printer
    // setting was written, whatever signing in stored.
    MemoryStore prefs;
    PrinterSettingsScreenModel model;
    // Signs in through the fake server, so the role reaches the model by way of the provider. The
    // reply must be registered before login() asks for it, and the login is awaited before the
    // model gets the provider. A spooler passed in must outlive the screen.
    explicit Screen(const QString &role, RawSpooler *spooler = nullptr)
    {
        const QJsonObject user{{"_id", "u1"}, {"name", "Asha"}, {"email", "a@shop.in"}, {"token", "t"}, {"role", role}};
        api.server.on("POST", "/api/auth/login", Response::json(200, QJsonDocument(user).toJson(QJsonDocument::Compact)));
        await(auth.login("a@shop.in", "secret"));
        model.setContext({.messages = &messages});
        model.setAuth(&auth);
        model.setPreferences(&prefs, spooler);
    }
    // Turns a kind into its place in the screen's list: System 0, Network 1, Device 2, Spooler 3.
    // The order written here must match the model's choices. The spooler entry exists only when
    // the screen was built with a spooler.
    void choose(Kind kind) { model.setKindIndex(int(QList<Kind>{Kind::System, Kind::Network, Kind::Device, Kind::Spooler}.indexOf(kind))); }
};
} // namespace

class TstPrinterSettings : public QObject {
    Q_OBJECT

private slots:
    // The owner's choices become the till's preferences, and read back the same.
    void ownerSaves()
    {
        Screen s("admin");
        QVERIFY(s.model.editable());
        QCOMPARE(s.model.kindIndex(), 0); // the system printer, as before
        s.choose(Kind::Network);
        QVERIFY(s.model.direct());
        QCOMPARE(s.model.targetLabel(), QStringLiteral("Address (host:port)"));
        s.model.setTarget(QStringLiteral(" 192.168.1.50 "));
        s.model.setWidthIndex(PrinterSettingsScreenModel::Paper58mm);
        s.model.setRupeeInCodePage(true);
        s.model.setCodePageText(QStringLiteral("61"));
        s.model.setRupeeByteText(QStringLiteral("0xA5"));
        s.model.setCashDrawer(true);
        QVERIFY(s.model.save());

        // Loaded from the store and not asked of the model, so this checks what save() wrote
        // rather than what the screen still holds.
        const PrinterSettings stored = PrinterSettings::load(s.prefs);
        QCOMPARE(stored.kind, Kind::Network);
        QCOMPARE(stored.target(), QStringLiteral("192.168.1.50:9100"));
        // 58 mm paper is stored as its width in characters, 32.
        QCOMPARE(stored.columns, 32);
        QCOMPARE(stored.rupee, (EscPos::RupeeGlyph{61, 0xa5}));
        QVERIFY(stored.opensDrawer());

        // A second model on the same store has none of the first one's state, so each value below
        // has made the trip through the preferences. Index 1 is the network printer.
        PrinterSettingsScreenModel again;
        again.setPreferences(&s.prefs, nullptr);
        QCOMPARE(again.kindIndex(), 1);
        QCOMPARE(again.widthIndex(), int(PrinterSettingsScreenModel::Paper58mm));
        QCOMPARE(again.rupeeByteText(), QStringLiteral("0xA5"));
        QVERIFY(again.rupeeInCodePage());
        QVERIFY(again.cashDrawer());
    }

    // Each row has one wrong field and leaves the others valid or unused, so that exactly one
    // error is expected.
    void refused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("columns");   // empty: 80 mm
        QTest::addColumn<QString>("codePage");  // empty: "Rs."
        QTest::addColumn<QString>("byte");
        QTest::addColumn<QString>("error");     // "field: message"
        QTest::newRow("address with a scheme") << int(Kind::Network) << "http://10.0.0.5" << "" << "" << ""
                                               << "target: Enter the address as host:port";
        // Blanks alone count as no address and get a message of their own, not the one about the
        // host:port form.
        QTest::newRow("no address") << int(Kind::Network) << "  " << "" << "" << "" << "target: Enter the printer's address";
        // The path starts under /dev/ but leaves it through "..", so checking the beginning alone
        // would let it pass.
        QTest::newRow("device path climbing out") << int(Kind::Device) << "/dev/../etc/passwd" << "" << "" << ""
                                                  << "target: Enter the device's full path";
        QTest::newRow("width too small") << int(Kind::Device) << "/dev/usb/lp0" << "8" << "" << ""
                                         << "columns: Enter a width of 16 to 96 columns";
        QTest::newRow("width not a number") << int(Kind::Device) << "/dev/usb/lp0" << "wide" << "" << ""
                                            << "columns: Enter a width of 16 to 96 columns";
        // 300 is over the limit of 255 while 0xA5 is a valid byte, so only the code page may be
        // reported. The next row turns this round: 61 is valid, and 0x24 lies below 0x80.
        QTest::newRow("code page out of range") << int(Kind::Network) << "10.0.0.5" << "" << "300" << "0xA5"
                                                << "codePage: Enter the code page's number, 0 to 255";
        QTest::newRow("byte in the lower half") << int(Kind::Network) << "10.0.0.5" << "" << "61" << "0x24"
                                                << "byte: Enter the sign's byte, 0x80 to 0xFF";
    }
    // Nothing is stored while a field is wrong, and the field says why.
    void refused()
    {
        QFETCH(int, kind);
        QFETCH(QString, target);
        QFETCH(QString, columns);
        QFETCH(QString, codePage);
        QFETCH(QString, byte);
        QFETCH(QString, error);
        Screen s("admin");
        s.choose(Kind(kind));
        s.model.setTarget(target);
        // The typed width is used only with the "other" choice, so that choice is made along with
        // it. Rows without a width keep the default paper.
        if (!columns.isEmpty()) {
            s.model.setWidthIndex(PrinterSettingsScreenModel::OtherWidth);
            s.model.setColumnsText(columns);
        }
        if (!codePage.isEmpty()) {
            s.model.setRupeeInCodePage(true);
            s.model.setCodePageText(codePage);
            s.model.setRupeeByteText(byte);
        }
        QVERIFY(!s.model.save());
        // The whole store is checked, so the valid fields of a refused form must not have been
        // written either.
        QVERIFY(s.prefs.m_values.isEmpty());
        const QHash<QString, QString> shown{{"target", s.model.targetError()},
                                            {"columns", s.model.columnsError()},
                                            {"codePage", s.model.codePageError()},
                                            {"byte", s.model.rupeeByteError()}};
        // Splits the expectation at its first ": ", giving "target" and "Enter the address as
        // host:port". The colon in "host:port" has no blank after it and so does not split.
        const QString field = error.section(QStringLiteral(": "), 0, 0);
        // Only the beginning is compared, so a message may go on after the expected words, for
        // instance with an example.
        QVERIFY2(shown.value(field).startsWith(error.section(QStringLiteral(": "), 1)), qPrintable(shown.value(field)));
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (it.key() != field)
                QCOMPARE(it.value(), QString());
    }

    // A cashier sees the owner's settings and can change none of them.
    void cashierReadsOnly()
    {
        Screen owner("admin");
        owner.choose(Kind::Network);
        owner.model.setTarget(QStringLiteral("10.0.0.5:9100"));
        QVERIFY(owner.model.save());

        Screen cashier("cashier");
        cashier.prefs.m_values = owner.prefs.m_values;
        // The constructor gave the model this store while it was empty. Setting it again makes the
        // model read the values copied from the owner.
        cashier.model.setPreferences(&cashier.prefs, nullptr);
        QVERIFY(!cashier.model.editable());
        QCOMPARE(cashier.model.target(), QStringLiteral("10.0.0.5:9100"));
        // The setters themselves must ignore a cashier: the getters below still give the owner's
        // values before save() is tried at all.
        cashier.choose(Kind::System);
        cashier.model.setTarget(QStringLiteral("10.0.0.6"));
        cashier.model.setCashDrawer(true);
        QCOMPARE(cashier.model.kindIndex(), 1);
        QCOMPARE(cashier.model.target(), QStringLiteral("10.0.0.5:9100"));
        QVERIFY(!cashier.model.cashDrawer());
        QVERIFY(!cashier.model.save());
        QCOMPARE(cashier.prefs.m_values, owner.prefs.m_values);
    }

    // Printing by name through the system's queue is offered where there is one (Windows).
    void spoolerChoiceWhereThereIsOne()
    {
        Screen here("admin");
        QCOMPARE(here.model.kindChoices().size(), 3);
        // Declared before the screen that points to it, so it is destroyed after that screen.
        NullSpooler spooler;
        Screen windows("admin", &spooler);
        // The spooler's choice is added at the end, so the indexes of the other three are the same
        // with and without it.
        QCOMPARE(windows.model.kindChoices().size(), 4);
        QCOMPARE(windows.model.kindChoices().last(), QStringLiteral("Windows printer, raw (ESC/POS)"));
    }

    // Kinds that print by a printer's name offer the installed printers; picking one is typing
    // its name, kept under that kind. The print system is asked once, not on every redraw.
    void installedPrinters_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("offered");
        // The preference that must hold the chosen name. It is empty for kinds that offer no list,
        // as the test returns before using it.
        QTest::addColumn<QString>("key");
        QTest::newRow("system printer") << Kind::System << true << QStringLiteral("pos/printer");
        QTest::newRow("windows raw queue") << Kind::Spooler << true << QString::fromLatin1(PrinterSettings::spoolerKey);
        QTest::newRow("network printer") << Kind::Network << false << QString();
        QTest::newRow("device file") << Kind::Device << false << QString();
    }
    void installedPrinters()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, offered);
        QFETCH(QString, key);
        NullSpooler spooler;
        Screen s("admin", &spooler);
        int asked = 0;
        // Counts its calls, which shows whether the model keeps the list or asks again.
        s.model.setPrinterLister([&asked] {
            ++asked;
            return QStringList{QStringLiteral("EPSON TM-T82"), QStringLiteral("Office A4")};
        });
        s.choose(kind);
        QCOMPARE(s.model.installedPrinters().isEmpty(), !offered);
        // A second read of the list: the count must still be 1. For kinds without a list it must
        // be 0, so the lister is not even called there.
        s.model.installedPrinters();
        QCOMPARE(asked, offered ? 1 : 0);
        if (!offered)
            return;
        s.model.chooseInstalled(1);
        QCOMPARE(s.model.target(), QStringLiteral("Office A4"));
        s.model.chooseInstalled(7); // past the list: nothing changes
        QCOMPARE(s.model.target(), QStringLiteral("Office A4"));
        QVERIFY(s.model.save());
        QCOMPARE(s.prefs.string(key), QStringLiteral("Office A4"));

        Screen cashier("cashier", &spooler);
        // Index 0 is a valid entry of this list, so only the role can explain why the target stays
        // empty.
        cashier.model.setPrinterLister([] { return QStringList{QStringLiteral("Office A4")}; });
        cashier.choose(kind);
        cashier.model.chooseInstalled(0);
        QVERIFY(cashier.model.target().isEmpty());
    }

    void testPage_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("glyph");
        QTest::newRow("58 mm, Rs.") << 32 << false;
        QTest::newRow("80 mm, the printer's sign") << 48 << true;
    }
    // The test page goes to the printer as entered, before it is saved: a ruler as wide as the
    // paper, the rupee as it will print, a barcode and a QR code.
    void testPage()
    {
        QFETCH(int, columns);
        QFETCH(bool, glyph);
        FakeNetworkPrinter printer;
        Screen s("admin");
        s.choose(Kind::Network);
        s.model.setTarget(printer.address());
        s.model.setWidthIndex(columns == 32 ? PrinterSettingsScreenModel::Paper58mm : PrinterSettingsScreenModel::Paper80mm);
        if (glyph) {
            s.model.setRupeeInCodePage(true);
            s.model.setCodePageText(QStringLiteral("61"));
            // The same byte as 0xA5, typed in decimal: the field takes both forms.
            s.model.setRupeeByteText(QStringLiteral("165"));
        }
        await(s.model.printTestPageAsync());
        QCOMPARE(s.messages.text(), QStringLiteral("Test page sent to the printer"));
        // Polls until the job is there, since the printer may record it a little after the sender
        // has finished.
        QTRY_COMPARE(printer.jobs().size(), 1);
        // The reader is told the code page and byte entered above, so it can give the sign back as
        // "₹". The "Rs." row passes the same pair and must still read as plain letters.
        const EscPosPrint p = readEscPos(printer.jobs().first(), std::pair{61, 165});
        QCOMPARE(p.errors, QStringList());
        QVERIFY(p.find(QStringLiteral("Test Print"))->large);
        // Finds the ruler by its first digits. Its line must fill the paper exactly, 32 or 48
        // characters.
        QVERIFY(p.find(QStringLiteral("123456789012"))->width() == columns);
        QVERIFY(p.find(QStringLiteral("Rupee sign"))->text.endsWith(glyph ? QStringLiteral(" ₹1,234.50") : QStringLiteral(" Rs.1,234.50")));
        QCOMPARE(p.barcodes.size(), 1);
        QCOMPARE(p.qrCodes.size(), 1);
        QCOMPARE(p.cuts, 1);
        QVERIFY(s.prefs.m_values.isEmpty()); // not saved by testing

        // Off: the owner reads why.
        printer.switchOff();
        await(s.model.printTestPageAsync());
        // The success message is still showing and the failure waits behind it, so it must be
        // dismissed before text() gives the new one.
        s.messages.dismiss(); // the earlier success
        QVERIFY2(s.messages.text().contains(QStringLiteral("refused the connection")), qPrintable(s.messages.text()));
        // The busy flag must also be cleared when sending fails, or the screen would stay in its
        // testing state.
        QVERIFY(!s.model.testing());
    }
};

QTEST_GUILESS_MAIN(TstPrinterSettings)
#include "tst_printersettings.moc"
