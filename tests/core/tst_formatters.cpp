/*
 * Checks helpers that format or parse order numbers, phone numbers, timestamps and amounts, with
 * data tables for the cases that vary. The tests share no state but the time zone of the process:
 * main sets it to Asia/Kolkata before it creates the application, and the expected local times
 * rest on that offset of +05:30. Phone numbers are tested at two strengths, one that leaves odd
 * input as typed and one that rejects it.
 */
#include <QtTest>
#include "format/Formatters.h"

using namespace Formatters;

class TestFormatters : public QObject {
    Q_OBJECT
private slots:
    void shortOrderNumbers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shortOrNA");
        // The last eight characters are kept, and a shorter id is used whole. The empty id shows
        // where the two helpers part: one gives a bare "#", the other N/A.
        QTest::newRow("24 chars") << "65f1a2b3c4d5e6f7a8b9c0d1" << "#a8b9c0d1" << "a8b9c0d1";
        QTest::newRow("exactly 8") << "12345678" << "#12345678" << "12345678";
        QTest::newRow("6 chars") << "abc123" << "#abc123" << "abc123";
        QTest::newRow("empty") << "" << "#" << "N/A";
    }
    void shortOrderNumbers()
    {
        QFETCH(QString, id);
        QFETCH(QString, number);
        QFETCH(QString, shortOrNA);
        QCOMPARE(shortOrderNumber(id), number);
        QCOMPARE(shortOrderIdOrNA(id), shortOrNA);
    }

    void normalizeMobile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("ten digits") << "9876543210" << "+919876543210";
        QTest::newRow("hyphen and blanks") << "  98765-43210 " << "+919876543210";
        QTest::newRow("plus 91 with blanks") << "+91 98765 43210" << "+919876543210";
        QTest::newRow("plus 1 with brackets") << "+1 (555) 010-9999" << "+15550109999";
        // Eleven digits get just a plus, with the leading zero kept; it is ten digits that bring
        // in the 91.
        QTest::newRow("eleven with leading zero") << "09876543210" << "+09876543210";
        QTest::newRow("short stays") << "12345" << "12345";
        QTest::newRow("letters stay") << "ab12" << "ab12";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("lone plus") << "+" << "+";
    }
    void normalizeMobile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        // The namespace has to be written out: inside the class the bare name finds the test slot,
        // which takes no arguments, and the call wouldn't compile.
        QCOMPARE(Formatters::normalizeMobile(typed), normalised);
    }

    void tillPhoneRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("valid"); // empty: rejected
        QTest::newRow("ten digits") << "9876543210" << "+919876543210";
        QTest::newRow("plus one") << "+1 555 010 9999" << "+15550109999";
        QTest::newRow("fourteen with zeros") << "00441234567890" << "+00441234567890";
        // Fifteen digits pass and sixteen are refused; at the low end +123456789, with nine, is
        // refused too.
        QTest::newRow("fifteen") << "123456789012345" << "+123456789012345";
        QTest::newRow("five digits") << "12345" << "";
        QTest::newRow("plus nine digits") << "+123456789" << "";
        QTest::newRow("sixteen digits") << "1234567890123456" << "";
        QTest::newRow("empty") << "  " << "";
    }
    void tillPhoneRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, valid);
        const auto result = validateAndNormalizePhone(typed);
        QCOMPARE(result.value_or(QString()), valid);
        // Both functions agree on what is valid. For the rest, the stored form keeps the rejected
        // text, trimmed, so "12345" stays and blanks become empty.
        QCOMPARE(normalizeStoredPhone(typed), valid.isEmpty() ? typed.trimmed() : valid);
    }

    void whatsAppDigits() { QCOMPARE(normalizeWhatsAppPhone("+919876543210"), QString("919876543210")); }

    void parseIso_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: not a timestamp
        const QDate d(2025, 3, 5);
        QTest::newRow("utc with ms") << "2025-03-05T10:15:30.123Z" << QDateTime(d, QTime(10, 15, 30, 123), Qt::UTC);
        // 19800 seconds are 5.5 hours; the row below has -5400 for minus 1.5 hours.
        QTest::newRow("offset") << "2025-03-05T10:15:30+05:30" << QDateTime(d, QTime(10, 15, 30), Qt::OffsetFromUTC, 19800);
        QTest::newRow("offset no colon") << "2025-03-05T10:15:30-0130" << QDateTime(d, QTime(10, 15, 30), Qt::OffsetFromUTC, -5400);
        // Digits past the millisecond are cut off: .123456 becomes .123.
        QTest::newRow("micro seconds") << "2025-03-05T10:15:30.123456Z" << QDateTime(d, QTime(10, 15, 30, 123), Qt::UTC);
        QTest::newRow("local") << "2025-03-05T10:15:30" << QDateTime(d, QTime(10, 15, 30));
        QTest::newRow("date only") << "2025-03-05" << QDateTime(d, QTime(0, 0));
        QTest::newRow("bad day") << "2025-02-30" << QDateTime();
        QTest::newRow("words") << "yesterday" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void parseIso()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = parseIsoDateTime(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            // QDateTime equality compares the instant, so 10:15:30+05:30 equals 04:45:30Z. The
            // time spec is compared separately to show that the kind of zone written in the text
            // was kept.
            QCOMPARE(parsed->timeSpec(), expected.timeSpec());
        }
    }

    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("receipt") << kReceiptDateTime << "05 Jan 2025, 02:30 PM";
        QTest::newRow("card") << kCardDateTime << "Jan 05, 2025 • 02:30 PM";
        QTest::newRow("long card") << kLongCardDateTime << "January 05, 2025 • 02:30 PM";
        QTest::newRow("month day year") << kMonthDayYear << "Jan 05, 2025";
        QTest::newRow("unpadded day") << kMonthDayYearShort << "Jan 5, 2025";
        QTest::newRow("range chip") << kMonthDay << "Jan 05";
        QTest::newRow("recent order") << kMonthDayTime << "Jan 05, 02:30 PM";
        QTest::newRow("notification") << kDayMonthTime << "05 Jan, 02:30 PM";
        QTest::newRow("chart tooltip") << kDayMonthYear << "05 Jan 2025";
        QTest::newRow("calendar date") << kCalendarDate << "2025-01-05";
        QTest::newRow("quoted a stays") << "hh 'at' a" << "02 at PM";
    }
    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        // The one-digit day tells padded patterns from unpadded ones, and the afternoon hour shows
        // the 12-hour clock: 14:30 must come out as 02:30 PM.
        QCOMPARE(formatDateTime(QDateTime(QDate(2025, 1, 5), QTime(14, 30, 45)), pattern), text);
    }

    void midnightIsTwelveAm()
    {
        QCOMPARE(formatDateTime(QDateTime(QDate(2025, 1, 5), QTime(0, 5)), kReceiptDateTime),
                 QString("05 Jan 2025, 12:05 AM"));
    }

    // Backend timestamps are UTC; the shop reads them on its own clock (the tests run in IST).
    void backendTimesShownLocally()
    {
        // 21:00 UTC plus 5:30 is 02:30 on the next day, so the date changes along with the time.
        QCOMPARE(formatIsoLocal("2025-01-05T21:00:00.000Z", kCardDateTime), QString("Jan 06, 2025 • 02:30 AM"));
        QCOMPARE(formatIsoLocal("2025-01-05T21:00:00.000Z", kCalendarDate), QString("2025-01-06"));
        QCOMPARE(formatIsoLocal("not a date", kCardDateTime), QString());
    }

    void isoTexts()
    {
        const QDateTime local(QDate(2025, 3, 1), QTime(0, 0));
        QCOMPARE(isoLocalNoZone(local), QString("2025-03-01T00:00:00.000"));
        QCOMPARE(isoLocalNoZone(QDateTime(QDate(2025, 3, 18), QTime(8, 35, 9, 123), Qt::UTC)),
                 QString("2025-03-18T14:05:09.123"));
        // A time with an offset is turned into UTC, 10:00 less 5:30 being 04:30, and marked Z. The
        // local time below is written as it stands, with no zone mark.
        QCOMPARE(isoText(QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::OffsetFromUTC, 19800)),
                 QString("2025-03-05T04:30:00.000Z"));
        QCOMPARE(isoText(local), QString("2025-03-01T00:00:00.000"));
    }

    void indianGrouping_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("three digits") << 999.0 << "999";
        QTest::newRow("thousand") << 1500.0 << "1,500";
        QTest::newRow("lakh") << 123456.0 << "1,23,456";
        // The last three digits form one group and the digits before them go in pairs.
        QTest::newRow("crore") << 12345678.0 << "1,23,45,678";
        QTest::newRow("tie rounds up") << 1234.5 << "1,235";
        QTest::newRow("below tie") << 1234.49 << "1,234";
        QTest::newRow("negative") << -1234567.0 << "-12,34,567";
        // Halves round away from zero on both sides, 1234.5 to 1,235 and -2.5 to -3. In the next
        // row -0.4 rounds to zero and must lose its sign.
        QTest::newRow("negative tie away") << -2.5 << "-3";
        QTest::newRow("minus zero") << -0.4 << "0";
    }
    void indianGrouping()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(indianGrouped(value), text);
    }
};

int main(int argc, char **argv)
{
    // Set before the application and the test object exist, so that no test converts a time in the
    // machine's own zone. A QtTest main macro would leave no place for this line ahead of the
    // application.
    qputenv("TZ", "Asia/Kolkata");
    QCoreApplication app(argc, argv);
    TestFormatters t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_formatters.moc"
