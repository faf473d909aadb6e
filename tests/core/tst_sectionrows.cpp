// The sectioned rows that the till and the product list draw their grids with: heights that add
// up to each screen's section offsets, and new sections reaching views as the few inserts,
// removes and changes that describe them.
#include <QtTest>
#include "ModelProbe.h"
#include "inventory/ProductListScreenModel.h"
#include "lists/SectionRowsModel.h"
#include "pos/TillLayout.h"
#include <memory>

namespace {

// Four cards a row below 1000, five from there on.
SectionRowsModel::Layout testLayout()
{
    SectionRowsModel::Layout l;
    l.columns = [](double w) { return w < 1000 ? 4 : 5; };
    l.cardWidth = [](double w) { return w / 5; };
    l.cardHeight = [](double) { return 100.0; };
    l.titleHeight = 10;
    l.rowGap = 2;
    l.sectionGap = 8;
    l.tailHeight = 50;
    return l;
}

// A card's key: the same text, the same key ("a5*" is a5 drawn differently).
quint32 keyOf(const QString &card)
{
    static QHash<QString, quint32> keys;
    return keys.contains(card) ? keys[card] : keys.insert(card, quint32(keys.size() + 1)).value();
}

// Sections written "A:a1,a2 B:b1"; "*3" after a name gives it that many cards "a1".."a3".
struct Grid {
    SectionRowsModel::Sections sections;
    QStringList cards;
    static Grid parse(const QString &text)
    {
        Grid g;
        for (const QString &part : text.split(' ', Qt::SkipEmptyParts)) {
            const QString name = part.section(':', 0, 0);
            QStringList cards = part.section(':', 1).split(',', Qt::SkipEmptyParts);
            if (name.contains('*')) {
                const QString prefix = name.section('*', 0, 0).toLower();
                for (int i = 1; i <= name.section('*', 1).toInt(); ++i)
                    cards << prefix + QString::number(i);
            }
            g.sections.names << name.section('*', 0, 0);
            g.sections.sizes << int(cards.size());
            for (const QString &c : std::as_const(cards))
                g.sections.keys << keyOf(c);
            g.cards << cards;
        }
        return g;
    }
};

// A screen: its grid and the rows drawn of it, the cards read from what it shows now.
struct Screen {
    Grid grid;
    SectionRowsModel rows;
    explicit Screen(SectionRowsModel::Layout layout = testLayout(), double width = 500)
        : rows(std::move(layout), [this](int first, int count) {
              QVariantList out;
              for (int n = first; n < first + count; ++n)
                  out << QVariantMap{{"id", grid.cards.value(n)}, {"number", n}};
              return out;
          })
    {
        rows.setWidth(width);
    }
    void show(const QString &text)
    {
        grid = Grid::parse(text);
        rows.setSections(grid.sections);
    }
};

// The rows as "T:A" (title), "C:a1,a2" (cards), "~" (room at the end), each with its height.
QStringList drawn(const SectionRowsModel &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QModelIndex at = rows.index(r);
        QString text = "~";
        switch (at.data(SectionRowsModel::KindRole).toInt()) {
        case SectionRowsModel::TitleRow:
            text = "T:" + at.data(SectionRowsModel::CategoryRole).toString();
            break;
        case SectionRowsModel::CardsRow: {
            QStringList ids;
            for (const QVariant &card : at.data(SectionRowsModel::CardsRole).toList())
                ids << card.toMap().value("id").toString();
            text = "C:" + ids.join(',');
            break;
        }
        }
        out << text + "@" + QString::number(at.data(SectionRowsModel::RowHeightRole).toDouble());
    }
    return out;
}

// Where each section and each card is found.
QStringList lookups(const SectionRowsModel &rows)
{
    QStringList out;
    for (const QString &name : rows.sectionNames())
        out << name + "@" + QString::number(rows.rowOfCategory(name));
    for (int card = 0; card < rows.cardCount(); ++card)
        out << QString::number(rows.rowOfCard(card));
    return out;
}

// Seventy one-row sections, each grown by a card that takes a row of its own, or not.
QString manySections(bool grown)
{
    QStringList out;
    for (int s = 0; s < 70; ++s)
        out << QString("S%1*%2").arg(s, 2, 10, QChar('0')).arg(grown ? 5 : 4);
    return out.join(' ');
}

} // namespace

class TstSectionRows : public QObject {
    Q_OBJECT
private slots:
    // Row heights add up to the screen's own section offsets (a shortcut lands on its section),
    // and every card's row holds it (keyboard moves).
    void heightsAddUpToSectionOffsets_data()
    {
        QTest::addColumn<bool>("till");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("product list, 4 columns") << false << 632.0 << QList<int>{5, 4, 1};
        QTest::newRow("product list, 2 columns") << false << 379.0 << QList<int>{1, 2, 3, 7};
        QTest::newRow("product list, 5 columns") << false << 1280.0 << QList<int>{10, 11, 5};
        QTest::newRow("till, 4 columns") << true << 400.0 << QList<int>{5, 3};
        QTest::newRow("till, 3 columns") << true << 300.0 << QList<int>{3, 1, 4};
        QTest::newRow("till, 6 columns") << true << 1000.0 << QList<int>{13, 6, 12};
    }
    void heightsAddUpToSectionOffsets()
    {
        QFETCH(bool, till);
        QFETCH(double, width);
        QFETCH(QList<int>, sizes);
        Screen screen(till ? TillLayout::drawnRows() : ProductListLayout::drawnRows(), width);
        QAbstractItemModelTester tester(&screen.rows);
        QStringList text;
        for (int s = 0; s < sizes.size(); ++s)
            text << QString("S%1*%2").arg(s).arg(sizes[s]);
        screen.show(text.join(' '));

        const QList<double> offsets =
            till ? TillLayout::sectionOffsets(width, sizes) : ProductListLayout::sectionOffsets(width, sizes);
        QList<double> starts;
        double y = 0;
        for (int r = 0; r < screen.rows.rowCount(); ++r) {
            const QModelIndex i = screen.rows.index(r);
            if (i.data(SectionRowsModel::KindRole).toInt() == SectionRowsModel::TitleRow) {
                starts << y;
                QCOMPARE(screen.rows.rowOfSection(int(starts.size()) - 1), r);
            }
            y += i.data(SectionRowsModel::RowHeightRole).toDouble();
        }
        QCOMPARE(starts.size(), offsets.size());
        for (qsizetype s = 0; s < starts.size(); ++s)
            QCOMPARE(starts[s], offsets[s]);

        const int cards = int(std::accumulate(sizes.begin(), sizes.end(), 0));
        for (int card = 0; card < cards; ++card) {
            const QModelIndex row = screen.rows.index(screen.rows.rowOfCard(card));
            QCOMPARE(row.data(SectionRowsModel::KindRole).toInt(), int(SectionRowsModel::CardsRow));
            const int first = row.data(SectionRowsModel::FirstCardRole).toInt();
            QVERIFY(first <= card && card < first + row.data(SectionRowsModel::CardCountRole).toInt());
        }
        QCOMPARE(screen.rows.rowOfCard(cards), -1);
        QCOMPARE(screen.rows.rowOfCard(-1), -1);
    }

    // The product list's grid at 632: Beta's marker is row 3, its second card (card 5) row 4.
    void productListRowsOfCards()
    {
        Screen screen(ProductListLayout::drawnRows(), 632);
        screen.show("Alpha*5 Beta*4 Gamma*1");
        QCOMPARE(screen.rows.rowOfCard(5), 4);
        QCOMPARE(screen.rows.rowOfCategory("Beta"), 3);
        QCOMPARE(screen.rows.categoryOfRow(4), QString("Beta"));
        QCOMPARE(screen.rows.categoryOfRow(screen.rows.rowCount() - 1), QString());
        QCOMPARE(screen.rows.rowOfCategory("Delta"), -1);
    }

    // New sections reach views as the changes that describe them, and leave the rows a fresh
    // layout of them would have.
    void followsNewSections_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("changes");
        // Rows, four cards each: 0 T:A, 1 a1-a4, ... then the room at the end.
        QTest::newRow("page appended to the last section")
            << "A*3 B:b1,b2" << "A*3 B:b1,b2,b3,b4,b5,b6,b7,b8,b9,b10,b11"
            << QStringList{"change 3-3", "insert 4-5"};
        QTest::newRow("page filling a full last row's section")
            << "A*3 B*4" << "A*3 B*9" << QStringList{"change 3-3", "insert 4-5"};
        QTest::newRow("page adding to every section") << "A*2 B*1" << "A*3 B*2" << QStringList{"change 1-1", "change 2-3"};
        QTest::newRow("new section in the middle")
            << "A*1 C*1" << "A*1 B*2 C*1" << QStringList{"insert 2-3", "change 4-5"};
        QTest::newRow("new sections side by side") << "A*1 D*1" << "A*1 B*1 C*1 D*1" << QStringList{"insert 2-5", "change 6-7"};
        QTest::newRow("narrower search")
            << "A*6 B*2 C*1" << "A:a1,a5 C*1" << QStringList{"change 1-1", "remove 2-4", "change 2-3"};
        QTest::newRow("nothing found") << "A*1 B*5" << "" << QStringList{"remove 0-4"};
        QTest::newRow("first page") << "" << "A*5" << QStringList{"insert 0-2"};
        QTest::newRow("changed card") << "A*8 B*1" << "A:a1,a2,a3,a4,a5*,a6,a7,a8 B*1" << QStringList{"change 2-2"};
        QTest::newRow("same again") << "A*8 B*1" << "A*8 B*1" << QStringList{};
        QTest::newRow("sections in another order") << "A*1 B*1" << "B*1 A*1" << QStringList{"reset"};
        QTest::newRow("too many separate ranges") << manySections(false) << manySections(true) << QStringList{"reset"};
    }
    void followsNewSections()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, changes);
        Screen screen;
        screen.show(before);
        attachTester(&screen.rows);
        ChangeLog log(&screen.rows);
        screen.show(after);
        QCOMPARE(log.take(), changes);
        Screen fresh;
        fresh.show(after);
        QCOMPARE(drawn(screen.rows), drawn(fresh.rows));
        QCOMPARE(lookups(screen.rows), lookups(fresh.rows));
    }

    // Cards drawn differently (a cart quantity, a label chosen) refresh only their rows.
    void refreshesTheRowsOfCards_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("changes");
        // 0 T:A, 1 a1-a4, 2 a5-a6, 3 T:B, 4 b1-b3, 5 the room at the end.
        QTest::newRow("first card") << 0 << 0 << QStringList{"change 1-1"};
        QTest::newRow("a section's last card") << 5 << 5 << QStringList{"change 2-2"};
        QTest::newRow("across sections") << 5 << 6 << QStringList{"change 2-4"};
        QTest::newRow("beyond the cards") << 9 << 12 << QStringList{};
    }
    void refreshesTheRowsOfCards()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, changes);
        Screen screen;
        screen.show("A*6 B*3");
        attachTester(&screen.rows);
        ChangeLog log(&screen.rows);
        screen.rows.refreshCards(first, last);
        QCOMPARE(log.take(), changes);
    }

    // Other columns lay the rows out again; a width with the same columns changes heights only.
    void widthAndTail_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("tail");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("other columns") << 1200.0 << 50.0 << QStringList{"reset"};
        QTest::newRow("same columns") << 900.0 << 50.0 << QStringList{"change 0-6"};
        QTest::newRow("room for a spinner") << 500.0 << 98.0 << QStringList{"change 6-6"};
    }
    void widthAndTail()
    {
        QFETCH(double, width);
        QFETCH(double, tail);
        QFETCH(QStringList, changes);
        Screen screen;
        screen.show("A*6 B*5");
        attachTester(&screen.rows);
        ChangeLog log(&screen.rows);
        QSignalSpy figures(&screen.rows, &SectionRowsModel::figuresChanged);
        screen.rows.setWidth(width);
        screen.rows.setTailHeight(tail);
        QCOMPARE(log.take(), changes);
        QCOMPARE(figures.size(), width == 500 ? 0 : 1);
        Screen fresh(testLayout(), width);
        fresh.rows.setTailHeight(tail);
        fresh.show("A*6 B*5");
        QCOMPARE(drawn(screen.rows), drawn(fresh.rows));
    }
};

QTEST_GUILESS_MAIN(TstSectionRows)
#include "tst_sectionrows.moc"
