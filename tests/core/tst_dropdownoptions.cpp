// The searchable drop-down's options and state: the filter, the list opening and closing with
// focus and typing, keyboard choice, and the selection the owner is (or is not) told about.
#include "lists/DropdownOptionsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The first text of an option is its label, the fourth is the value that valueAt and chosen
// report, and the last is searched along with the label. The tests name rows by value, so changing
// an entry touches many expectations.
QList<DropdownOption> shopOptions()
{
    return {
        {"Tea Powder", "SKU: TP-1", "₹120.0", "p1", "TP-1"},
        {"Green Tea", "SKU: GT-2", "₹80.0", "p2", "GT-2"},
        {"Coffee", "SKU: CF-9", "₹300.0", "p3", "CF-9"},
        {"Sugar", "", "", "p4", "SUG"},
        {"ÉCLAIR", "", "", "p5", ""},
    };
}

// Reads the rows in the order the model shows them, so a comparison checks order as well as
// membership.
QStringList shownValues(const DropdownOptionsModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.valueAt(i).toString();
    return out;
}

// Runs a model from a short script and records what its owner would hear: each chosen value as
// text, the number of cleared signals and the answer to each Escape. The connected lambdas hold
// this, so the object must stay where it was built; its QObject member already rules out copying.
struct Driven {
    DropdownOptionsModel model;
    // Takes the model's address, so it must stay declared after model: it is then built after it
    // and destroyed before it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QStringList chosen;
    int cleared = 0;
    QStringList escapes; // what each Escape answered
    Driven()
    {
        QObject::connect(&model, &DropdownOptionsModel::chosen, &model,
                         [this](const QVariant &v) { chosen << v.toString(); });
        QObject::connect(&model, &DropdownOptionsModel::cleared, &model, [this] { ++cleared; });
    }
    // f focus, b blur, t:text typed (replaces the field text), d/u arrows, e Enter, x Escape,
    // c clear button, s:value initial value, o the options arrive.
    void run(const QString &script)
    {
        for (const QString &step : script.split(' ', Qt::SkipEmptyParts)) {
            if (step == "f") model.focusGained();
            else if (step == "b") model.focusLost();
            else if (step.startsWith("t:")) model.edit(step.mid(2).replace('_', ' '));
            else if (step == "d") model.moveCurrent(1);
            else if (step == "u") model.moveCurrent(-1);
            else if (step == "e") model.acceptCurrent();
            else if (step == "x") escapes << (model.escape() ? "closed" : "passed");
            else if (step == "c") model.clear();
            else if (step.startsWith("s:")) model.selectValue(step.mid(2));
            else if (step == "o") model.setOptions(shopOptions());
            else QFAIL(qPrintable("unknown step " + step));
        }
    }
};
} // namespace

class DropdownOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void filter_data();
    void filter();
    void interaction_data();
    void interaction();
    void pagesArrivingKeepTheRowsShown();
    void bigCatalogueFindsByLabelAndSku();
};

void DropdownOptionsTest::filter_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("filterEnabled");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty query: all") << "" << true << QStringList{"p1", "p2", "p3", "p4", "p5"};
    QTest::newRow("label, any case") << "TEA" << true << QStringList{"p1", "p2"};
    QTest::newRow("inside a word") << "ffe" << true << QStringList{"p3"};
    QTest::newRow("search text (sku)") << "cf-9" << true << QStringList{"p3"};
    QTest::newRow("sku of a row without subtitle") << "sug" << true << QStringList{"p4"};
    QTest::newRow("accented letters fold") << "éclair" << true << QStringList{"p5"};
    // Coffee's second text, "SKU: CF-9", holds a blank too and yet p3 isn't expected, which shows
    // that the second text takes no part in the match. Tea Powder and Green Tea have a blank in
    // the label.
    QTest::newRow("blank is matched as typed") << " " << true << QStringList{"p1", "p2"};
    QTest::newRow("nothing matches") << "xyz" << true << QStringList{};
    QTest::newRow("owner filters: all kept") << "xyz" << false << QStringList{"p1", "p2", "p3", "p4", "p5"};
}

void DropdownOptionsTest::filter()
{
    QFETCH(QString, query);
    QFETCH(bool, filterEnabled);
    QFETCH(QStringList, shown);
    Driven d;
    d.model.setOptions(shopOptions());
    d.model.setFilterEnabled(filterEnabled);
    // Narrowing step by step must give what the whole query gives at once.
    for (int i = 1; i <= query.size(); ++i)
        d.model.edit(query.left(i));
    QCOMPARE(shownValues(d.model), shown);
    QCOMPARE(d.model.query(), query);
    // This model gets the same inputs the other way round, query first and options last, so
    // setOptions must apply a query that was typed before there was anything to filter.
    Driven once;
    once.model.setFilterEnabled(filterEnabled);
    once.model.edit(query);
    once.model.setOptions(shopOptions());
    QCOMPARE(shownValues(once.model), shown);
}

void DropdownOptionsTest::interaction_data()
{
    QTest::addColumn<bool>("noOptions");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("chosen");
    // The highlighted row, counted in the shown list and not in the full catalogue. In these rows
    // an open list has a current row and a shut one has -1.
    QTest::addColumn<int>("current");

    QTest::newRow("focus opens the whole list") << false << "f" << true << "" << "" << QStringList{} << 0;
    QTest::newRow("no options: focus shows nothing") << true << "f d" << false << "" << "" << QStringList{} << -1;
    // Focused while the catalogue is still on its way: it opens when the options come.
    QTest::newRow("options arriving open the focused list") << true << "f o" << true << "" << "" << QStringList{} << 0;
    QTest::newRow("options arriving show what was typed") << true << "f t:cof o" << true << "cof" << "" << QStringList{} << 0;
    QTest::newRow("options arriving after the focus went stay shut") << true << "f b o" << false << "" << "" << QStringList{} << -1;
    QTest::newRow("options arriving with no match stay shut") << true << "f t:xyz o" << false << "xyz" << "" << QStringList{} << -1;
    QTest::newRow("typing narrows the open list") << false << "f t:tea" << true << "tea" << "" << QStringList{} << 0;
    QTest::newRow("no match closes the list") << false << "f t:teax" << false << "teax" << "" << QStringList{} << -1;
    // "tea" matches two rows again, but the list shut by "teax" waits for a new focus. The next
    // row adds that focus, and the typed text is kept.
    QTest::newRow("closed by no match stays closed while typing")
        << false << "f t:teax t:tea" << false << "tea" << "" << QStringList{} << -1;
    QTest::newRow("refocus reopens it") << false << "f t:teax t:tea b f" << true << "tea" << "" << QStringList{} << 0;
    // Focus highlights row 0, then the arrows go to 1, 2, 1 and 2, so Enter takes the third
    // option, Coffee.
    QTest::newRow("arrows then Enter choose the row")
        << false << "f d d u d e" << false << "Coffee" << "p3" << QStringList{"p3"} << -1;
    // The two Ups leave row 0 in place. Typing "tea" leaves two rows, so the first Down reaches
    // row 1 and the other two have nowhere to go.
    QTest::newRow("arrows stop at the ends") << false << "f u u t:tea d d d" << true << "tea" << "" << QStringList{} << 1;
    QTest::newRow("Enter chooses the first match") << false << "f t:gt- e" << false << "Green Tea" << "p2"
                                                  << QStringList{"p2"} << -1;
    QTest::newRow("Enter with the list closed chooses nothing") << false << "e" << false << "" << "" << QStringList{} << -1;
    // Down on a list shut by Escape opens it at row 0 and doesn't also step to row 1.
    QTest::newRow("Down opens a closed list") << false << "f x d" << true << "" << "" << QStringList{} << 0;
    QTest::newRow("editing drops the selection, the owner keeps its value")
        << false << "f t:cof e f t:coff" << true << "coff" << "" << QStringList{"p3"} << 0;
    // Enter picked p1 and the text ends up equal to its label, yet selectedValue stays empty: the
    // first edit dropped the selection, and matching text alone doesn't bring it back.
    QTest::newRow("typing the label back does not restore it")
        << false << "f e f t:Tea_Powde t:Tea_Powder" << true << "Tea Powder" << "" << QStringList{"p1"} << 0;
    QTest::newRow("clear empties, unselects and refocus shows all")
        << false << "f e c f" << true << "" << "" << QStringList{"p1"} << 0;
    QTest::newRow("initial value: text, no choice reported")
        << false << "s:p4" << false << "Sugar" << "p4" << QStringList{} << -1;
    QTest::newRow("unknown initial value chooses nothing") << false << "s:p9" << false << "" << "" << QStringList{} << -1;
    QTest::newRow("tap outside closes without choosing") << false << "f d b" << false << "" << "" << QStringList{} << -1;
}

void DropdownOptionsTest::interaction()
{
    QFETCH(bool, noOptions);
    QFETCH(QString, script);
    QFETCH(bool, open);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QStringList, chosen);
    QFETCH(int, current);
    Driven d;
    if (!noOptions)
        d.model.setOptions(shopOptions());
    d.run(script);
    QCOMPARE(d.model.popupOpen(), open);
    QCOMPARE(d.model.text(), text);
    QCOMPARE(d.model.selectedValue().toString(), selected);
    QCOMPARE(d.model.hasSelection(), !selected.isEmpty());
    // Without a selection the text is whatever was typed, so it is compared with the label only
    // when an option is selected.
    if (d.model.hasSelection())
        QCOMPARE(d.model.selectedLabel(), text);
    QCOMPARE(d.chosen, chosen);
    QCOMPARE(d.model.currentIndex(), current);
}

// Escape closes an open list; the next one is the page's. Clearing tells the owner once.
void DropdownOptionsTest::pagesArrivingKeepTheRowsShown()
{
    // "te" leaves two rows in an open list, so the first x closes it and the second finds it shut.
    // The clear is reported even though only text was typed and no option was chosen.
    Driven d;
    d.model.setOptions(shopOptions());
    d.run("f t:te x x c");
    QCOMPARE(d.escapes, (QStringList{"closed", "passed"}));
    QCOMPARE(d.cleared, 1);

    // The catalogue grows at its end while the list is open on a query: matching newcomers are
    // inserted after the rows shown (no reset, the highlighted row stays).
    d.run("f t:tea d");
    QCOMPARE(d.model.currentIndex(), 1);
    QSignalSpy resets(&d.model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&d.model, &QAbstractItemModel::rowsInserted);
    // The first five entries are unchanged, so the new list is an extension of the old one. Of the
    // newcomers, Masala Tea matches by label, Salt by its search text TEAL, and Rice not at all,
    // so rows 2 and 3 arrive in a single insert.
    QList<DropdownOption> more = shopOptions();
    more.append({"Masala Tea", "", "", "p6", "MT"});
    more.append({"Salt", "", "", "p7", "TEAL"});
    more.append({"Rice", "", "", "p8", ""});
    d.model.setOptions(more);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 1);
    QCOMPARE(shownValues(d.model), (QStringList{"p1", "p2", "p6", "p7"}));
    QCOMPARE(d.model.currentIndex(), 1);
    QVERIFY(d.model.popupOpen());

    // A changed option is a new list.
    more[0].label = "Tea Leaves";
    // The first entry differs, so the old list is no longer the start of the new one and the model
    // resets. The query stays in force: Tea Leaves still matches "tea".
    d.model.setOptions(more);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(shownValues(d.model), (QStringList{"p1", "p2", "p6", "p7"}));
    // Options emptied under an open list close it.
    d.model.setOptions({});
    QVERIFY(!d.model.popupOpen());
    QCOMPARE(d.model.currentIndex(), -1);
}

void DropdownOptionsTest::bigCatalogueFindsByLabelAndSku()
{
    QList<DropdownOption> options;
    // Search texts are padded to five digits, so number 42 gives SKU-00042. That is why "sku-1999"
    // finds just 19990 to 19999: number 1999 itself is SKU-01999.
    for (int i = 0; i < 20000; ++i)
        options.append({QStringLiteral("Product %1").arg(i), {}, {}, QString::number(i),
                        QStringLiteral("SKU-%1").arg(i, 5, 10, QChar('0'))});
    Driven d;
    d.model.setOptions(options);
    QCOMPARE(d.model.count(), 20000);
    d.run("f t:sku-1999");
    QCOMPARE(shownValues(d.model), (QStringList{"19990", "19991", "19992", "19993", "19994", "19995", "19996",
                                                "19997", "19998", "19999"}));
    // The list is still open from the search above, so no new focus is needed before Enter.
    d.run("t:product_19999 e");
    QCOMPARE(d.chosen, QStringList{"19999"});
}

QTEST_GUILESS_MAIN(DropdownOptionsTest)
#include "tst_dropdownoptions.moc"
