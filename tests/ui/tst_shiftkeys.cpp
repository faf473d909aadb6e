// The day-end close by keyboard alone, in an offscreen window, against a backend without shifts
// (kept on this machine): the float counted and the shift opened with Enter, a cash out, the
// drawer counted at the close and the Z report, without a QML warning.
#include "UiHarness.h"
#include "providers/AuthProvider.h"
#include "providers/ShiftProvider.h"
#include "shell/MessageBar.h"
#include "shifts/ShiftScreenModel.h"

#include <QTemporaryDir>

using namespace UiHarness;

class ShiftKeys : public QObject {
    Q_OBJECT
    QTemporaryDir m_data;

private slots:
    // The machine's own store goes to a folder of this test's.
    void initTestCase() { qputenv("XDG_DATA_HOME", m_data.path().toUtf8()); }
    void init() { WarningLog::start(); }
    void cleanup() { WarningLog::stop(); }

    void openCountAndCloseByKeyboard()
    {
        RunningApp app(Session{QStringLiteral("cashier"), QStringLiteral("Kiran")});
        app.server.setFallback([](const FakeHttpServer::Request &) {
            return FakeHttpServer::Response::json(404, R"({"message":"Not found"})");
        });
        app.state().navigator()->push("ShiftScreen");
        QTRY_COMPARE(app.currentPage(), QString("ShiftScreen"));
        QTRY_COMPARE(app.focused(), QString("count_500"));
        QTRY_VERIFY(app.object("keptHereBanner")->property("visible").toBool());
        // A scan by mistake reaches no count: the screen says so and the count stays empty.
        app.scan("8901234567890");
        QTRY_COMPARE(app.state().messages()->text(), ShiftScreenModel::kScanIgnored);
        QCOMPARE(app.item("count_500")->property("text").toString(), QString());

        // ₹500 × 2, then Enter down the count to the till's letter, Enter opens.
        app.type("2");
        for (int i = 0; i < 11; ++i)
            app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("tillField"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("entryAmount"));
        ShiftProvider *shifts = app.state().shifts();
        QVERIFY(shifts->hasOpenShift());
        QCOMPARE(shifts->current()->openingFloat, qint64(100000));
        QVERIFY(shifts->current()->local);

        // Nor an amount: a scan leaves the cash field as it was and records nothing.
        app.scan("8901234567890");
        QTest::qWait(100);
        QCOMPARE(app.item("entryAmount")->property("text").toString(), QString());
        QCOMPARE(app.focused(), QString("entryAmount"));
        QCOMPARE(shifts->current()->entries.size(), 0);

        // ₹120 cash in (the choice the form starts with): Enter from the amount to the reason, and
        // Enter there records it.
        app.type("120");
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("entryReason"));
        app.type("Change");
        app.key(Qt::Key_Return);
        QTRY_COMPARE(shifts->current()->entries.size(), 1);
        QCOMPARE(shifts->current()->report.expectedCash, qint64(112000));
        // Ctrl+O: ₹20 cash out for milk.
        app.key(Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(app.focused(), QString("entryAmount"));
        app.type("20");
        app.key(Qt::Key_Return);
        app.type("Milk");
        app.key(Qt::Key_Return);
        QTRY_COMPARE(shifts->current()->entries.size(), 2);
        QCOMPARE(shifts->current()->entries.last().kind, ShiftEntry::Kind::CashOut);
        QCOMPARE(shifts->current()->report.expectedCash, qint64(110000));

        // Tab to "Close Shift", Enter: the drawer counted again; ₹500 × 2 and ₹100 × 1 is even.
        app.key(Qt::Key_Tab);
        app.key(Qt::Key_Tab);
        QTRY_COMPARE(app.focused(), QString("startCloseButton"));
        app.key(Qt::Key_Return);
        QTRY_COMPARE(app.focused(), QString("count_500"));
        // Escape backs out of the close, and Close Shift comes back to it.
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.focused(), QString("entryAmount"));
        QCOMPARE(app.currentPage(), QString("ShiftScreen"));
        QMetaObject::invokeMethod(app.object("ShiftScreen")->property("model").value<QObject *>(), "startClose");
        QTRY_COMPARE(app.focused(), QString("count_500"));
        for (const char *pieces : {"2", "", "1"}) {
            if (*pieces)
                app.type(pieces);
            app.key(Qt::Key_Return);
        }
        QTRY_COMPARE(app.object("cashDifference")->property("text").toString(), QString("₹0.00"));
        for (int i = 0; i < 8; ++i)
            app.key(Qt::Key_Return);
        QTRY_COMPARE(app.currentPage(), QString("ShiftReportScreen"));
        QVERIFY(!shifts->hasOpenShift());
        QTRY_COMPARE(app.focused(), QString("printReportButton"));
        app.key(Qt::Key_Escape);
        QTRY_VERIFY(app.currentPage() != QString("ShiftReportScreen"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }

    // The owner closes a cashier's open shift from the Shifts list by keys alone: C counts its
    // drawer (Escape backs out), Enter down the count closes it, and its Z report follows.
    void ownerClosesACashiersShiftByKeyboard()
    {
        RunningApp app(Session{});
        // Opened just now: first in the list, above any shift an earlier test kept on this machine.
        QByteArray open = R"({"_id":"s9","till":"B","user":{"_id":"u-cash","name":"Kiran"},"status":"open","openedAt":"NOW",
            "openingFloat":500,"openingCount":{"500":1},"entries":[],"report":{"expectedCash":500}})";
        open.replace("NOW", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8());
        QByteArray closed = open;
        closed.replace(R"("status":"open")", R"("status":"closed","countedCount":{"500":1},"countedCash":500)");
        app.server.setFallback([](const FakeHttpServer::Request &) {
            return FakeHttpServer::Response::json(404, R"({"message":"Not found"})");
        });
        app.server.on("GET", "/api/shifts", FakeHttpServer::Response::json(200, "[" + open + "]"));
        app.server.on("GET", "/api/shifts/s9", FakeHttpServer::Response::json(200, open));
        app.server.on("POST", "/api/shifts/s9/close", FakeHttpServer::Response::json(200, closed));
        // From the owner's home screen, once the session is restored.
        QTRY_COMPARE(app.currentPage(), QString("AppHomeScreen"));
        app.state().navigator()->push("ShiftListScreen");
        QTRY_COMPARE(app.currentPage(), QString("ShiftListScreen"));
        QTRY_COMPARE(app.focused(), QString("shiftList"));
        QTRY_VERIFY(app.item("closeShiftButton") && app.item("closeShiftButton")->isVisible());

        app.key(Qt::Key_C);
        QTRY_COMPARE(app.currentPage(), QString("ShiftScreen"));
        QTRY_COMPARE(app.focused(), QString("count_500"));
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.currentPage(), QString("ShiftListScreen"));
        QTRY_COMPARE(app.focused(), QString("shiftList"));
        app.key(Qt::Key_C);
        QTRY_COMPARE(app.focused(), QString("count_500"));
        app.type("1");
        for (int i = 0; i < 11; ++i)
            app.key(Qt::Key_Return);
        QTRY_COMPARE(app.currentPage(), QString("ShiftReportScreen"));
        const auto posted = app.server.requestsTo("POST", "/api/shifts/s9/close");
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].json().toObject().value("countedCount").toObject(), (QJsonObject{{"500", 1}}));
        QTRY_COMPARE(app.focused(), QString("printReportButton"));
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.currentPage(), QString("ShiftListScreen"));
        QVERIFY2(WarningLog::lines.isEmpty(), qPrintable(WarningLog::text()));
    }
};

QTEST_MAIN(ShiftKeys)
#include "tst_shiftkeys.moc"
