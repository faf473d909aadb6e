#include <QtTest>
#include "models/Gst.h"

Q_DECLARE_METATYPE(Gst::GstinCheck)

class TstGst : public QObject {
    Q_OBJECT
private slots:
    void gstins_data()
    {
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<QString>("state");
        QTest::addColumn<Gst::GstinCheck>("check");
        QTest::newRow("Maharashtra") << "27AAPFU0939F1ZV" << "" << Gst::GstinCheck::Valid;
        QTest::newRow("Karnataka, its own state") << "29AAGCB7383J1Z4" << "29" << Gst::GstinCheck::Valid;
        QTest::newRow("Gujarat") << "24AAACC1206D1ZM" << "" << Gst::GstinCheck::Valid;
        QTest::newRow("Delhi") << "07AAACR5055K1Z9" << "07" << Gst::GstinCheck::Valid;
        QTest::newRow("Chandigarh") << "04AABCU9603R1ZV" << "04" << Gst::GstinCheck::Valid;
        QTest::newRow("lower case and blanks") << " 27aapfu0939f1zv " << "27" << Gst::GstinCheck::Valid;
        QTest::newRow("last character mistyped") << "27AAPFU0939F1ZW" << "" << Gst::GstinCheck::CheckCharacter;
        QTest::newRow("two letters swapped") << "27AAPUF0939F1ZV" << "" << Gst::GstinCheck::CheckCharacter;
        QTest::newRow("another state than the shop's") << "27AAPFU0939F1ZV" << "29" << Gst::GstinCheck::OtherState;
        QTest::newRow("no such state") << "40AAPFU0939F1ZV" << "" << Gst::GstinCheck::UnknownState;
        QTest::newRow("14 characters") << "27AAPFU0939F1Z" << "" << Gst::GstinCheck::Shape;
        QTest::newRow("no Z") << "27AAPFU0939F1AV" << "" << Gst::GstinCheck::Shape;
        QTest::newRow("entity code 0") << "27AAPFU0939F0ZV" << "" << Gst::GstinCheck::Shape;
        QTest::newRow("digit where the PAN has a letter") << "271APFU0939F1ZV" << "" << Gst::GstinCheck::Shape;
        QTest::newRow("empty") << "" << "" << Gst::GstinCheck::Shape;
    }
    void gstins()
    {
        QFETCH(QString, gstin);
        QFETCH(QString, state);
        QTEST(Gst::checkGstin(gstin, state), "check");
        QFETCH(Gst::GstinCheck, check);
        QCOMPARE(Gst::gstinMessage(check).isEmpty(), check == Gst::GstinCheck::Valid);
    }

    void placeOfSupply()
    {
        // A registered buyer's state decides; anyone else buys where the shop is.
        QCOMPARE(Gst::placeOfSupply("29", "27AAPFU0939F1ZV"), QStringLiteral("27"));
        QCOMPARE(Gst::placeOfSupply("29", ""), QStringLiteral("29"));
        QCOMPARE(Gst::placeOfSupply("29", "27AAPFU0939F1ZW"), QStringLiteral("29"));
        QCOMPARE(Gst::supplyBetween("29", "29"), Gst::Supply::IntraState);
        QCOMPARE(Gst::supplyBetween("29", "27"), Gst::Supply::InterState);
        QVERIFY(Gst::stateOf("04")->unionTerritoryTax);
        QVERIFY(Gst::stateOf("38")->unionTerritoryTax);
        QVERIFY(!Gst::stateOf("07")->unionTerritoryTax); // Delhi has a legislature: SGST
        QVERIFY(!Gst::stateOf("99"));
    }

    void hsnCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none") << "" << true;
        QTest::newRow("4 digits, leading zero") << "0902" << true;
        QTest::newRow("6") << "090230" << true;
        QTest::newRow("8") << "09023010" << true;
        QTest::newRow("5") << "09023" << false;
        QTest::newRow("letters") << "09AB" << false;
        QTest::newRow("blank inside") << "09 02" << false;
    }
    void hsnCodes()
    {
        QFETCH(QString, code);
        QTEST(Gst::isHsnCode(code), "valid");
    }

    // Lines in paise with their rates; the tax the bill booked (the cart rounds its sum once).
    void rateTotals_data()
    {
        using Lines = QList<Gst::TaxableLine>;
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<bool>("interState");
        QTest::addColumn<qint64>("booked");
        QTest::addColumn<QList<Gst::RateTotal>>("totals");
        QTest::newRow("one rate, even tax")
            << Lines{{10000, 18}} << false << qint64(1800) << QList<Gst::RateTotal>{{18, 10000, 1800, 900, 900, 0}};
        QTest::newRow("odd paisa to the central half")
            << Lines{{10100, 5}} << false << qint64(505) << QList<Gst::RateTotal>{{5, 10100, 505, 253, 252, 0}};
        QTest::newRow("mixed rates, lines of a rate summed first")
            << Lines{{9900, 12}, {4900, 5}, {100, 12}} << false << qint64(1445)
            << QList<Gst::RateTotal>{{5, 4900, 245, 123, 122, 0}, {12, 10000, 1200, 600, 600, 0}};
        QTest::newRow("inter-state is integrated tax")
            << Lines{{25000, 18}, {1000, 0}} << true << qint64(4500)
            << QList<Gst::RateTotal>{{0, 1000, 0, 0, 0, 0}, {18, 25000, 4500, 0, 0, 4500}};
        // 5 % of ₹0.10 is half a paisa and 18 % of ₹0.25 is 4.5 paise: rounded one at a time
        // they make 0 + 4, the bill booked 5 (0.5 + 4.5 rounded once); the paisa goes to the
        // rate that lost most (both lost half: the first of them).
        QTest::newRow("half paise come out at the booked tax")
            << Lines{{10, 5}, {25, 18}} << false << qint64(5)
            << QList<Gst::RateTotal>{{5, 10, 1, 1, 0, 0}, {18, 25, 4, 2, 2, 0}};
        QTest::newRow("rounding up a rate that is nearer the next paisa")
            << Lines{{3, 18}, {7, 12}} << false << qint64(1)
            << QList<Gst::RateTotal>{{12, 7, 1, 1, 0, 0}, {18, 3, 0, 0, 0, 0}};
        QTest::newRow("a quarter percent")
            << Lines{{100000, 0.25}} << false << qint64(250) << QList<Gst::RateTotal>{{0.25, 100000, 250, 125, 125, 0}};
        // A backend's booked tax can be far from the rates' own: the difference goes round the
        // rates, largest remainder first (smallest first when taking off), whole rounds at once.
        QTest::newRow("booked far above goes round the rates")
            << Lines{{10000, 18}, {10000, 5}} << false << qint64(2307)
            << QList<Gst::RateTotal>{{5, 10000, 504, 252, 252, 0}, {18, 10000, 1803, 902, 901, 0}};
        QTest::newRow("booked far below comes off the last rate first")
            << Lines{{10000, 18}, {10000, 5}} << false << qint64(2295)
            << QList<Gst::RateTotal>{{5, 10000, 498, 249, 249, 0}, {18, 10000, 1797, 899, 898, 0}};
        QTest::newRow("nothing sold") << Lines{} << false << qint64(0) << QList<Gst::RateTotal>{};
    }
    void rateTotals()
    {
        QFETCH(QList<Gst::TaxableLine>, lines);
        QFETCH(bool, interState);
        QFETCH(qint64, booked);
        const QList<Gst::RateTotal> totals =
            Gst::rateTotals(lines, interState ? Gst::Supply::InterState : Gst::Supply::IntraState, booked);
        QTEST(totals, "totals");
        qint64 sum = 0;
        for (const Gst::RateTotal &t : totals) {
            sum += t.tax;
            QCOMPARE(t.central + t.state + t.integrated, t.tax);
        }
        QCOMPARE(sum, booked);
    }

    void amountInWords_data()
    {
        QTest::addColumn<qint64>("paise");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << qint64(0) << "Rupees Zero Only";
        QTest::newRow("paise only") << qint64(50) << "Rupees Fifty Paise Only";
        QTest::newRow("teens") << qint64(1900) << "Rupees Nineteen Only";
        QTest::newRow("hundreds and paise") << qint64(10105) << "Rupees One Hundred One and Five Paise Only";
        QTest::newRow("thousands") << qint64(2100000) << "Rupees Twenty One Thousand Only";
        QTest::newRow("lakh") << qint64(12050050) << "Rupees One Lakh Twenty Thousand Five Hundred and Fifty Paise Only";
        QTest::newRow("crore") << qint64(1234567890) << "Rupees One Crore Twenty Three Lakh Forty Five Thousand Six Hundred Seventy Eight and Ninety Paise Only";
        QTest::newRow("hundred crore") << qint64(100000000000) << "Rupees One Hundred Crore Only";
        QTest::newRow("thousand crore") << qint64(1000000000000) << "Rupees One Thousand Crore Only";
        QTest::newRow("a refund") << qint64(-1000) << "Minus Rupees Ten Only";
    }
    void amountInWords()
    {
        QFETCH(qint64, paise);
        QTEST(Gst::amountInWords(paise), "words");
    }

    void invoiceNumbers_data()
    {
        QTest::addColumn<QString>("till");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<qint64>("sequence");
        QTest::addColumn<QString>("number");
        QTest::newRow("first of April starts a year") << "A" << QDate(2026, 4, 1) << qint64(42) << "A/2026-27/00042";
        QTest::newRow("March ends it") << "A" << QDate(2027, 3, 31) << qint64(1) << "A/2026-27/00001";
        QTest::newRow("century") << "B2" << QDate(2099, 12, 31) << qint64(7) << "B2/2099-00/00007";
        QTest::newRow("one letter, six digits") << "A" << QDate(2026, 5, 1) << qint64(123456) << "A/2026-27/123456";
        QTest::newRow("two letters, six digits: too long for 16") << "AB" << QDate(2026, 5, 1) << qint64(123456) << "";
        QTest::newRow("a three-letter code") << "ABC" << QDate(2026, 5, 1) << qint64(1) << "";
        QTest::newRow("no code") << "" << QDate(2026, 5, 1) << qint64(1) << "";
        QTest::newRow("a slash in the code") << "A/B" << QDate(2026, 5, 1) << qint64(1) << "";
        QTest::newRow("no number 0") << "A" << QDate(2026, 5, 1) << qint64(0) << "";
    }
    void invoiceNumbers()
    {
        QFETCH(QString, till);
        QFETCH(QDate, day);
        QFETCH(qint64, sequence);
        QTEST(Gst::invoiceNumber(till, day, sequence), "number");
        QFETCH(QString, number);
        if (!number.isEmpty())
            QVERIFY(Gst::isDocumentNumber(number));
    }

    // A credit note's number: the till's code with "-CN", the short financial year, at least
    // four digits, within the 16 characters.
    void creditNoteNumbers_data()
    {
        QTest::addColumn<QString>("till");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<qint64>("sequence");
        QTest::addColumn<QString>("number");
        QTest::newRow("first of April starts a year") << "A" << QDate(2026, 4, 1) << qint64(7) << "A-CN/26-27/0007";
        QTest::newRow("March ends it") << "B2" << QDate(2027, 3, 31) << qint64(42) << "B2-CN/26-27/0042";
        QTest::newRow("century") << "A" << QDate(2099, 12, 31) << qint64(1) << "A-CN/99-00/0001";
        QTest::newRow("one letter, five digits: sixteen") << "A" << QDate(2026, 5, 1) << qint64(99999) << "A-CN/26-27/99999";
        QTest::newRow("two letters, four digits: sixteen") << "AB" << QDate(2026, 5, 1) << qint64(9999) << "AB-CN/26-27/9999";
        QTest::newRow("two letters, five digits: too long") << "AB" << QDate(2026, 5, 1) << qint64(10000) << "";
        QTest::newRow("a code that is not one") << "A-" << QDate(2026, 5, 1) << qint64(1) << "";
        QTest::newRow("no number 0") << "A" << QDate(2026, 5, 1) << qint64(0) << "";
    }
    void creditNoteNumbers()
    {
        QFETCH(QString, till);
        QFETCH(QDate, day);
        QFETCH(qint64, sequence);
        QFETCH(QString, number);
        const QString made = Gst::creditNoteNumber(till, day, sequence);
        QCOMPARE(made, number);
        if (number.isEmpty())
            return;
        QVERIFY(Gst::isDocumentNumber(made));
        // Never in an invoice series, whatever the till: the code before "-CN" is no till's prefix.
        const QString invoice = Gst::invoiceNumber(till, day, sequence);
        QVERIFY(!made.startsWith(invoice.left(invoice.lastIndexOf(u'/') + 1)));
    }

    // Without a booked figure (part of a bill): each rate's exact tax rounded once, a half
    // paisa up; the halves still add up to it.
    void roundedRateTotals_data()
    {
        using Lines = QList<Gst::TaxableLine>;
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<bool>("interState");
        QTest::addColumn<QList<Gst::RateTotal>>("totals");
        QTest::newRow("52.5 paise is 53, the odd one central")
            << Lines{{1050, 5}} << false << QList<Gst::RateTotal>{{5, 1050, 53, 27, 26, 0}};
        QTest::newRow("52.45 paise is 52")
            << Lines{{1049, 5}} << false << QList<Gst::RateTotal>{{5, 1049, 52, 26, 26, 0}};
        // Booked once the two would make 5 paise; each rounded alone they make 1 + 5.
        QTest::newRow("each rate rounded alone")
            << Lines{{10, 5}, {25, 18}} << false << QList<Gst::RateTotal>{{5, 10, 1, 1, 0, 0}, {18, 25, 5, 3, 2, 0}};
        QTest::newRow("lines of a rate summed before rounding")
            << Lines{{1050, 5}, {1050, 5}} << false << QList<Gst::RateTotal>{{5, 2100, 105, 53, 52, 0}};
        QTest::newRow("inter-state")
            << Lines{{1050, 5}, {5900, 18}} << true << QList<Gst::RateTotal>{{5, 1050, 53, 0, 0, 53}, {18, 5900, 1062, 0, 0, 1062}};
    }
    void roundedRateTotals()
    {
        QFETCH(QList<Gst::TaxableLine>, lines);
        QFETCH(bool, interState);
        const QList<Gst::RateTotal> totals = Gst::rateTotals(lines, interState ? Gst::Supply::InterState : Gst::Supply::IntraState);
        QTEST(totals, "totals");
        for (const Gst::RateTotal &t : totals)
            QCOMPARE(t.central + t.state + t.integrated, t.tax);
    }
};

QTEST_MAIN(TstGst)
#include "tst_gst.moc"
