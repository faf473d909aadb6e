#include <QtTest>
#include "providers/InvoiceSeries.h"
#include "services/KeyValueStore.h"

class TstInvoiceSeries : public QObject {
    Q_OBJECT
private slots:
    // Numbers are taken in order, kept in the preferences (a new start of the till goes on
    // from them), and start again at 1 with a new financial year or another till code.
    void numbersGoOnInOrder()
    {
        MemoryStore prefs;
        const QDate may(2026, 5, 4);
        {
            InvoiceSeries series(&prefs);
            QCOMPARE(series.tillCode(), QStringLiteral("A"));
            QCOMPARE(series.take(may), QStringLiteral("A/2026-27/00001"));
            QCOMPARE(series.take(may), QStringLiteral("A/2026-27/00002"));
        }
        InvoiceSeries again(&prefs);
        QCOMPARE(again.take(QDate(2027, 3, 31)), QStringLiteral("A/2026-27/00003"));
        QCOMPARE(again.take(QDate(2027, 4, 1)), QStringLiteral("A/2027-28/00001"));
        QVERIFY(again.setTillCode(" b2 "));
        QCOMPARE(again.take(may), QStringLiteral("B2/2026-27/00001"));
        QVERIFY(!again.setTillCode("ABC"));
        QVERIFY(!again.setTillCode("A/"));
        QCOMPARE(again.tillCode(), QStringLiteral("B2"));
        // A code set by hand in the preferences that is not one is not used.
        prefs.setValue(InvoiceSeries::tillCodeKey, "A-1");
        QCOMPARE(again.tillCode(), QStringLiteral("A"));
    }

    // Another installation's numbers move the series on, never back; a refused sale's number
    // comes back only while nothing was numbered after it.
    void continuingAndGivingBack()
    {
        MemoryStore prefs;
        InvoiceSeries series(&prefs);
        const QDate day(2026, 7, 1);
        QCOMPARE(series.take(day), QStringLiteral("A/2026-27/00001"));
        series.continueAfter(series.prefix(day), 41);
        QCOMPARE(series.take(day), QStringLiteral("A/2026-27/00042"));
        series.continueAfter(series.prefix(day), 7);
        QCOMPARE(series.last(day), qint64(42));

        series.giveBack(QStringLiteral("A/2026-27/00042"));
        QCOMPARE(series.take(day), QStringLiteral("A/2026-27/00042"));
        QCOMPARE(series.take(day), QStringLiteral("A/2026-27/00043"));
        series.giveBack(QStringLiteral("A/2026-27/00042")); // 43 came after it: a gap, not a reuse
        QCOMPARE(series.last(day), qint64(43));
        series.giveBack(QStringLiteral("nonsense"));
        QCOMPARE(series.last(day), qint64(43));
    }

    // Credit notes run beside the invoices in a series of their own, kept in the same
    // preferences: neither takes the other's numbers, and the till code moves both.
    void creditNotesHaveTheirOwnSeries()
    {
        MemoryStore prefs;
        const QDate day(2026, 7, 1);
        InvoiceSeries invoices(&prefs);
        InvoiceSeries credits(&prefs, InvoiceSeries::Document::CreditNote);
        QCOMPARE(invoices.take(day), QStringLiteral("A/2026-27/00001"));
        QCOMPARE(credits.prefix(day), QStringLiteral("A-CN/26-27/"));
        QCOMPARE(credits.take(day), QStringLiteral("A-CN/26-27/0001"));
        QCOMPARE(invoices.take(day), QStringLiteral("A/2026-27/00002"));
        credits.continueAfter(credits.prefix(day), 9);
        QCOMPARE(invoices.last(day), qint64(2));
        QCOMPARE(InvoiceSeries(&prefs, InvoiceSeries::Document::CreditNote).take(day), QStringLiteral("A-CN/26-27/0010"));
        credits.giveBack(QStringLiteral("A-CN/26-27/0010"));
        QCOMPARE(credits.last(day), qint64(9));

        QVERIFY(invoices.setTillCode("c2"));
        QCOMPARE(credits.take(day), QStringLiteral("C2-CN/26-27/0001"));
        QCOMPARE(credits.take(QDate(2027, 4, 1)), QStringLiteral("C2-CN/27-28/0001"));
    }

    void withoutPreferences()
    {
        InvoiceSeries series(nullptr);
        QCOMPARE(series.take(QDate(2026, 5, 4)), QString());
        QVERIFY(!series.setTillCode("A"));
    }
};

QTEST_MAIN(TstInvoiceSeries)
#include "tst_invoiceseries.moc"
