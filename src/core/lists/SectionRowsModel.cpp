/*
 * Flattens named sections of cards into one vertical list: a title row per section, rows of up to
 * m_columns cards, and one tail row after them all. setSections() lays out the wanted rows with
 * rowsOf(), lets applyDiff() turn the present ones into them with ranged signals, and falls back
 * to a reset. adopt() then stores the sections and the lookup tables the other methods read, so it
 * has to come after the diff, which still needs the old ones. Rows hold card positions, not cards;
 * their contents are asked from m_cardsOf when a view reads them.
 */
#include "lists/SectionRowsModel.h"
#include <QSet>
#include <algorithm>

namespace {
// More separate inserts and removes than this, and one reset serves a view better.
constexpr int kMaxRanges = 64;
} // namespace

SectionRowsModel::SectionRowsModel(Layout layout, CardsOf cards, QObject *parent)
    : ListModelBase(parent), m_layout(std::move(layout)), m_cardsOf(std::move(cards)),
      m_tailHeight(m_layout.tailHeight)
{
    // At least one column, because rowsOf() and rowOfCard() divide by this number.
    m_columns = std::max(1, m_layout.columns(m_width));
    // One row stands after the last section from the start, so size() - 1 is a valid row even
    // without sections.
    m_rows.append(Row{});
}

int SectionRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> SectionRowsModel::roleNames() const
{
    return {{KindRole, "kind"},
            {CategoryRole, "category"},
            {CardsRole, "cards"},
            {RowHeightRole, "rowHeight"},
            {LastInSectionRole, "lastInSection"},
            {FirstCardRole, "firstCard"},
            {CardCountRole, "cardCount"}};
}

QVariant SectionRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case CategoryRole:
        return row.category;
    case CardsRole:
        // Built on each read and not kept, so a card whose contents change needs refreshCards()
        // before views ask again.
        return row.kind == CardsRow && m_cardsOf ? m_cardsOf(row.firstCard, row.count) : QVariantList();
    case RowHeightRole:
        return rowHeight(row);
    case LastInSectionRole:
        return row.lastInSection;
    case FirstCardRole:
        return row.firstCard;
    case CardCountRole:
        return row.count;
    }
    return {};
}

double SectionRowsModel::rowHeight(const Row &row) const
{
    switch (row.kind) {
    case TitleRow:
        return m_layout.titleHeight;
    case CardsRow:
        // The gap below a row is part of its height; a section's last row carries the section gap
        // instead of the row gap.
        return cardHeight() + (row.lastInSection ? m_layout.sectionGap : m_layout.rowGap);
    case TailRow:
        return m_tailHeight;
    }
    return 0;
}

void SectionRowsModel::setWidth(double width)
{
    // qFuzzyCompare is of no use against zero, hence the 1 added to both sides.
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    const int columns = std::max(1, m_layout.columns(width));
    m_width = width;
    // Another column count regroups the cards, which moves rows; with the same count only the
    // heights can differ.
    if (columns != m_columns) {
        m_columns = columns;
        relayout();
    } else {
        // The same rows, other heights.
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {RowHeightRole});
    }
    emit figuresChanged();
}

void SectionRowsModel::setTailHeight(double height)
{
    if (height == m_tailHeight)
        return;
    m_tailHeight = height;
    const QModelIndex tail = index(int(m_rows.size()) - 1);
    emit dataChanged(tail, tail, {RowHeightRole});
}

// The rows without the tail, which callers add when they reset. `titleRows` must come in empty and
// receives the row of each title. With 3 columns, sizes 5, 0, 2 give a title with rows of 3 and 2
// cards, a title alone, and a title with a row of 2: six rows, titles at 0, 3 and 4.
QList<SectionRowsModel::Row> SectionRowsModel::rowsOf(const Sections &sections, QList<int> *titleRows) const
{
    const int c = m_columns;
    qsizetype count = 0;
    for (int size : sections.sizes)
        count += 1 + (size + c - 1) / c;
    QList<Row> rows;
    rows.reserve(count + 1);
    titleRows->reserve(sections.names.size());
    int first = 0;
    for (int s = 0; s < sections.names.size(); ++s) {
        const QString &name = sections.names[s];
        const int size = sections.sizes[s];
        titleRows->append(int(rows.size()));
        rows.append(Row{TitleRow, s, first, 0, false, name});
        for (int k = 0; k < size; k += c)
            rows.append(Row{CardsRow, s, first + k, std::min(c, size - k), k + c >= size, name});
        first += size;
    }
    return rows;
}

// Views may read rows while the signals go out, and m_cardsOf is then asked with the new
// positions, so the cards behind it must already be the new ones.
void SectionRowsModel::setSections(Sections sections)
{
    // Every section has a size and every card a key, whatever the caller gave.
    sections.sizes.resize(sections.names.size());
    qsizetype cards = 0;
    for (int &size : sections.sizes) {
        size = std::max(0, size);
        cards += size;
    }
    // Surplus keys are cut off and missing ones are default values, so applyDiff() can index the
    // keys by any row's cards.
    sections.keys.resize(cards);

    QList<int> titleRows;
    QList<Row> rows = rowsOf(sections, &titleRows);
    if (applyDiff(sections, rows, titleRows)) {
        adopt(std::move(sections), titleRows);
        return;
    }
    beginResetModel();
    rows.append(Row{TailRow, -1, int(cards), 0, false, {}});
    m_rows = std::move(rows);
    adopt(std::move(sections), titleRows);
    endResetModel();
}

void SectionRowsModel::relayout()
{
    Sections now{m_names, m_sizes, m_keys};
    QList<int> titleRows;
    QList<Row> rows = rowsOf(now, &titleRows);
    beginResetModel();
    rows.append(Row{TailRow, -1, int(m_keys.size()), 0, false, {}});
    m_rows = std::move(rows);
    adopt(std::move(now), titleRows);
    endResetModel();
}

// Expects m_rows to hold the new rows and the tail already. Sizes 5, 0, 2 make m_firstCards 0, 5,
// 5 and leave 7, the number of cards, in the tail, which applyDiff() does not touch.
void SectionRowsModel::adopt(Sections sections, const QList<int> &titleRows)
{
    m_names = std::move(sections.names);
    m_sizes = std::move(sections.sizes);
    m_keys = std::move(sections.keys);
    m_titleRows = titleRows;
    m_firstCards.resize(m_sizes.size());
    int first = 0;
    for (qsizetype s = 0; s < m_sizes.size(); ++s) {
        m_firstCards[s] = first;
        first += m_sizes[s];
    }
    m_rows.last().firstCard = first;
}

// Walks the old and the new sections together (both in the screen's order), a section kept
// being changed in place: its rows that differ, then rows added or taken at its end.
bool SectionRowsModel::applyDiff(const Sections &next, const QList<Row> &rows, const QList<int> &titleRows)
{
    struct Op {
        enum Type { Insert, Remove, Change } type;
        int at;    // in the rows as they stand when the step is taken
        int count;
        int from;  // in `rows`, for inserts and changes
    };
    QList<Op> ops;
    int ranges = 0;
    // Joins a step to the one before where both make one range. Removals join when they start at
    // the same row, since the first closes the gap: sections of 3 and 2 rows taken at row 4 are
    // one removal of 5.
    const auto add = [&](Op op) {
        if (op.type != Op::Change && !ops.isEmpty() && ops.last().type == op.type) {
            Op &last = ops.last();
            if (op.type == Op::Insert && last.at + last.count == op.at && last.from + last.count == op.from) {
                last.count += op.count;
                return;
            }
            if (op.type == Op::Remove && last.at == op.at) {
                last.count += op.count;
                return;
            }
        }
        if (op.type != Op::Change)
            ++ranges;
        ops.append(op);
    };

    const QList<Key> &oldKeys = m_keys;
    const QList<Key> &newKeys = next.keys;
    // Keys are compared too, so a row of the same shape with other cards in it counts as changed.
    const auto same = [&](const Row &was, const Row &is) {
        return was == is
               && std::equal(oldKeys.cbegin() + was.firstCard, oldKeys.cbegin() + was.firstCard + was.count,
                             newKeys.cbegin() + is.firstCard);
    };
    const QSet<QString> oldNames(m_names.cbegin(), m_names.cend());
    const QSet<QString> newNames(next.names.cbegin(), next.names.cend());
    const int oldCount = int(m_names.size());
    const int newCount = int(next.names.size());
    // The last old section ends at the tail, the last new one at the end of `rows`, which has
    // none. Valid only while m_rows is still the old list.
    const auto oldSize = [&](int a) {
        return (a + 1 < oldCount ? m_titleRows[a + 1] : int(m_rows.size()) - 1) - m_titleRows[a];
    };
    const auto newSize = [&](int b) { return (b + 1 < newCount ? titleRows[b + 1] : int(rows.size())) - titleRows[b]; };

    // Rows before `pos` are as in `rows` once the steps so far are taken. Removing therefore
    // leaves it in place, while kept and inserted sections advance it by their new size.
    int pos = 0;
    int a = 0, b = 0;
    while (a < oldCount || b < newCount) {
        if (a < oldCount && b < newCount && m_names[a] == next.names[b]) {
            const int wasFrom = m_titleRows[a], was = oldSize(a);
            const int isFrom = titleRows[b], is = newSize(b);
            const int common = std::min(was, is);
            int firstChanged = -1, lastChanged = -1;
            for (int k = 0; k < common; ++k) {
                if (!same(m_rows[wasFrom + k], rows[isFrom + k])) {
                    if (firstChanged < 0)
                        firstChanged = k;
                    lastChanged = k;
                }
            }
            // One change spans the first to the last differing row, equal ones between included. A
            // section growing from 3 rows to 4 with its third row different gives a change at pos
            // + 2 and an insert at pos + 3.
            if (firstChanged >= 0)
                add({Op::Change, pos + firstChanged, lastChanged - firstChanged + 1, isFrom + firstChanged});
            if (is > was)
                add({Op::Insert, pos + common, is - was, isFrom + common});
            else if (is < was)
                add({Op::Remove, pos + common, was - is, 0});
            pos += is;
            ++a;
            ++b;
        } else if (b < newCount && !oldNames.contains(next.names[b])) {
            add({Op::Insert, pos, newSize(b), titleRows[b]});
            pos += newSize(b);
            ++b;
        } else if (a < oldCount && !newNames.contains(m_names[a])) {
            add({Op::Remove, pos, oldSize(a), 0});
            ++a;
        } else {
            return false; // the sections changed order
        }
        if (ranges > kMaxRanges)
            return false;
    }

    // Nothing was touched up to here, so each early false leaves the old rows whole for the reset.
    // The steps must run in this order, as each place counts on the earlier ones being done.
    for (const Op &op : std::as_const(ops)) {
        switch (op.type) {
        case Op::Change:
            std::copy(rows.cbegin() + op.from, rows.cbegin() + op.from + op.count, m_rows.begin() + op.at);
            emit dataChanged(index(op.at), index(op.at + op.count - 1));
            break;
        case Op::Insert: {
            beginInsertRows({}, op.at, op.at + op.count - 1);
            // The rows after the place are moved in one block (rows are relocatable).
            m_rows.insert(op.at, op.count, Row{});
            std::copy(rows.cbegin() + op.from, rows.cbegin() + op.from + op.count, m_rows.begin() + op.at);
            endInsertRows();
            break;
        }
        case Op::Remove:
            beginRemoveRows({}, op.at, op.at + op.count - 1);
            m_rows.remove(op.at, op.count);
            endRemoveRows();
            break;
        }
    }
    Q_ASSERT(m_rows.size() == rows.size() + 1);
    return true;
}

// Both ends are clamped to the existing cards; without cards, or with a range wholly outside them,
// a -1 from rowOfCard() stops the signal.
void SectionRowsModel::refreshCards(int first, int last)
{
    const int from = rowOfCard(std::max(0, first));
    const int to = rowOfCard(std::min(last, cardCount() - 1));
    if (from >= 0 && from <= to)
        emit dataChanged(index(from), index(to), {CardsRole});
}

void SectionRowsModel::refreshAllCards()
{
    // Views draw again only the rows they show.
    emit dataChanged(index(0), index(int(m_rows.size()) - 1), {CardsRole});
}

int SectionRowsModel::rowOfCategory(const QString &category) const
{
    return rowOfSection(int(m_names.indexOf(category)));
}

QString SectionRowsModel::categoryOfRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].category : QString();
}

int SectionRowsModel::rowOfCard(int card) const
{
    if (card < 0 || card >= cardCount())
        return -1;
    // The last section that begins at or before the card: empty ones before it begin there too.
    const auto it = std::upper_bound(m_firstCards.cbegin(), m_firstCards.cend(), card);
    const qsizetype s = (it - m_firstCards.cbegin()) - 1;
    // With sizes 5, 0, 2 in 3 columns, card 6 falls in section 2, whose title is row 4: 4 + 1 + (6
    // - 5) / 3 is row 5.
    return m_titleRows[s] + 1 + (card - m_firstCards[s]) / m_columns;
}
