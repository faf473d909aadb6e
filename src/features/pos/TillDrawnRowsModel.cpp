/*
 * Lays the grid's flat list of cards out as the rows a list view draws: a title for each section,
 * then rows of up to m_columns cards, and one closing row after them all. Cart-only changes in the
 * grid refresh the rows concerned at once; other changes queue a single rebuild, which compares
 * blocksOfGrid() with m_rows and applies the differences section by section. Rows keep positions
 * into the grid, so data() reads the cards' values from it on demand. The section lookup lists are
 * derived from m_rows and are renewed by indexSections() after each layout.
 */
#include "pos/TillDrawnRowsModel.h"
#include "pos/TillCardsModel.h"
#include "pos/TillLayout.h"
#include <QSet>

namespace {
// Roles that cannot alter how the cards are grouped into rows: a dataChanged limited to these
// needs no rebuild, only a refresh of the cards.
const QList<int> kCartRoles = {TillCardsModel::InCartRole, TillCardsModel::RemainingRole,
                               TillCardsModel::OutOfStockRole, TillCardsModel::LowRemainingRole};
}

TillDrawnRowsModel::TillDrawnRowsModel(TillCardsModel *grid, QObject *parent) : ListModelBase(parent), m_grid(grid)
{
    if (grid) {
        // A new page arrives as many ranged inserts and a refresh: the rows are worked out
        // once, after the last of them.
        connect(grid, &QAbstractItemModel::rowsInserted, this, &TillDrawnRowsModel::scheduleRebuild);
        connect(grid, &QAbstractItemModel::rowsRemoved, this, &TillDrawnRowsModel::scheduleRebuild);
        connect(grid, &QAbstractItemModel::modelReset, this, &TillDrawnRowsModel::scheduleRebuild);
        connect(grid, &QAbstractItemModel::layoutChanged, this, &TillDrawnRowsModel::scheduleRebuild);
        connect(grid, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    // In Qt an empty role list means that any role may have changed, so it counts
                    // as more than a cart change.
                    bool cartOnly = !roles.isEmpty();
                    for (int r : roles)
                        cartOnly = cartOnly && kCartRoles.contains(r);
                    // With a rebuild pending, m_rows and the section lists may still describe the
                    // grid as it was, so mapping grid rows to drawn rows could hit the wrong ones.
                    // The change is then only noted, and rebuild() refreshes the cards once the
                    // rows fit again.
                    if (cartOnly && !m_rebuildPending) {
                        cardsChanged(from.row(), to.row());
                        return;
                    }
                    // Rows are told apart by their cards' ids: a product that changed where it
                    // stands (its stock sold here, a new price) leaves them equal, so its cards
                    // are drawn again after the rows are laid out.
                    m_cardsChangedMeanwhile = true;
                    if (!cartOnly)
                        scheduleRebuild();
                });
        connect(grid, &QObject::destroyed, this, &TillDrawnRowsModel::rebuild);
        connect(grid, &ListModelBase::loadingChanged, this, [this] { setLoading(m_grid && m_grid->loading()); });
    }
    m_columns = TillLayout::columns(m_width);
    // m_rows is still empty here, so this goes through relayout() and needs the column count set
    // just above.
    rebuild();
}

int TillDrawnRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> TillDrawnRowsModel::roleNames() const
{
    return {{KindRole, "kind"},
            {CategoryRole, "category"},
            {CardsRole, "cards"},
            {RowHeightRole, "rowHeight"},
            {LastInSectionRole, "lastInSection"}};
}

QVariant TillDrawnRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case CategoryRole:
        return row.category;
    case RowHeightRole:
        return rowHeight(row);
    case LastInSectionRole:
        return row.lastInSection;
    case CardsRole: {
        QVariantList cards;
        if (!m_grid || row.kind != CardsRow)
            return cards;
        // The maps use the grid's own role names as keys, so a role added there reaches the
        // delegates without a change here. Only the product is left out.
        const QHash<int, QByteArray> names = m_grid->roleNames();
        for (int k = 0; k < row.cardCount; ++k) {
            const QModelIndex at = m_grid->index(row.firstGridRow + k);
            QVariantMap card;
            for (auto it = names.begin(); it != names.end(); ++it)
                if (it.key() != TillCardsModel::ProductRole)
                    card.insert(QString::fromLatin1(it.value()), m_grid->data(at, it.key()));
            card.insert(QStringLiteral("gridRow"), row.firstGridRow + k);
            cards.append(card);
        }
        return cards;
    }
    }
    return {};
}

void TillDrawnRowsModel::setWidth(double width)
{
    // qFuzzyCompare is relative and useless against zero; adding 1 to both sides keeps a width of
    // 0 comparable.
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    // Cards are regrouped only when the column count differs. Within the same count the rows stay
    // as they are and no reset is needed.
    const bool newColumns = TillLayout::columns(width) != m_columns;
    m_width = width;
    if (newColumns)
        relayout();
    else if (!m_rows.isEmpty()) // same rows, other heights
        emit dataChanged(index(0), index(int(m_rows.size() - 1)), {RowHeightRole});
    emit layoutChanged();
}

int TillDrawnRowsModel::columns() const
{
    return m_columns;
}

double TillDrawnRowsModel::cardWidth() const
{
    return TillLayout::cardWidth(m_width);
}

double TillDrawnRowsModel::cardHeight() const
{
    return TillLayout::cardHeight(m_width);
}

double TillDrawnRowsModel::rowHeight(const Row &row) const
{
    switch (row.kind) {
    case TitleRow:
        return TillLayout::kSectionTitle;
    case CardsRow:
        return cardHeight() + (row.lastInSection ? TillLayout::kSectionBottom : TillLayout::kSpacing);
    case TailRow:
        return TillLayout::kTail;
    }
    return 0;
}

int TillDrawnRowsModel::rowOfCategory(const QString &category) const
{
    if (!m_grid)
        return -1;
    const int s = int(m_grid->sections().indexOf(category));
    // The title row comes from the last layout while the section index comes from the grid as it
    // is now, so a section beyond those laid out gives -1.
    return s < 0 ? -1 : m_sectionTitleRow.value(s, -1);
}

QString TillDrawnRowsModel::categoryOfRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].category : QString();
}

QList<TillDrawnRowsModel::Block> TillDrawnRowsModel::blocksOfGrid() const
{
    QList<Block> blocks;
    if (!m_grid)
        return blocks;
    const QStringList &sections = m_grid->sections();
    // At least one column, since the loop below advances by c and would never end with 0.
    const int c = qMax(1, m_columns);
    // Grid row where the current section begins: the sum of the card counts of the sections before
    // it.
    int first = 0;
    for (int s = 0; s < sections.size(); ++s) {
        Block block{sections[s], {}};
        block.rows.append(Row{TitleRow, sections[s], s, first, 0, {}, false});
        const int count = m_grid->sectionRowCount(s);
        for (int k = 0; k < count; k += c) {
            // With 7 cards and 3 columns, k runs 0, 3, 6 and gives rows of 3, 3 and 1 cards; the
            // third is last in its section because 6 + 3 >= 7. With 6 cards, the row at k = 3 is
            // already the last, so no empty row follows.
            Row row{CardsRow, sections[s], s, first + k, qMin(c, count - k), {}, k + c >= count};
            for (int i = 0; i < row.cardCount; ++i)
                row.ids.append(m_grid->idAt(row.firstGridRow + i));
            block.rows.append(row);
        }
        blocks.append(block);
        first += count;
    }
    return blocks;
}

void TillDrawnRowsModel::relayout()
{
    m_rebuildPending = false;
    beginResetModel();
    m_columns = TillLayout::columns(m_width);
    m_rows.clear();
    for (const Block &b : blocksOfGrid())
        m_rows += b.rows;
    // Because of this closing row the list is not empty after a layout, even without sections, so
    // later rebuilds go through applyBlocks() instead of a reset.
    m_rows.append(Row{});
    indexSections();
    endResetModel();
}

void TillDrawnRowsModel::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Queued, so it runs from the event loop after the grid has sent its whole batch of signals;
    // the pending flag folds the batch into one call.
    QMetaObject::invokeMethod(this, &TillDrawnRowsModel::rebuild, Qt::QueuedConnection);
}

void TillDrawnRowsModel::rebuild()
{
    m_rebuildPending = false;
    if (m_cardsChangedMeanwhile) {
        m_cardsChangedMeanwhile = false;
        // The rows are fitted to the grid first, because the refresh below makes views read the
        // cards through each row's grid positions.
        applyBlocks(blocksOfGrid());
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size() - 1)), {CardsRole});
        return;
    }
    if (m_rows.isEmpty()) {
        relayout();
        return;
    }
    applyBlocks(blocksOfGrid());
}

// Walks the old and the new sections together (both keep the till's category order), turning
// the differences into inserts, removes and refreshes of the rows concerned.
void TillDrawnRowsModel::applyBlocks(QList<Block> next)
{
    QList<Block> old;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.kind == TailRow)
            continue;
        if (row.kind == TitleRow)
            old.append(Block{row.category, {}});
        // Each section's rows begin with its title, so a block already exists when its card rows
        // arrive.
        old.last().rows.append(row);
    }
    QSet<QString> oldNames, newNames;
    for (const Block &b : old)
        oldNames.insert(b.category);
    for (const Block &b : next)
        newNames.insert(b.category);

    // Row in m_rows, as edited so far, where the section under comparison begins. It moves past
    // kept and inserted sections, but stays put after a removal, since the next section slides
    // into that place.
    int pos = 0;
    qsizetype a = 0, b = 0;
    while (a < old.size() || b < next.size()) {
        if (a < old.size() && b < next.size() && old[a].category == next[b].category) {
            const QList<Row> &was = old[a].rows;
            const QList<Row> &is = next[b].rows;
            const int common = int(qMin(was.size(), is.size()));
            int firstChanged = -1, lastChanged = -1;
            // Example with 3 columns: a section growing from 7 to 11 cards goes from a title and 3
            // card rows to a title and 4. The third card row, filling up from 1 card to 3, is
            // refreshed, and one row is inserted after it.
            for (int k = 0; k < common; ++k) {
                if (!(was[k] == is[k])) {
                    if (firstChanged < 0)
                        firstChanged = k;
                    lastChanged = k;
                }
                // Stored even when the rows compare equal, so that each row carries the fields of
                // the new layout.
                m_rows[pos + k] = is[k];
            }
            if (firstChanged >= 0)
                emit dataChanged(index(pos + firstChanged), index(pos + lastChanged));
            if (is.size() > was.size()) {
                beginInsertRows({}, pos + common, pos + int(is.size()) - 1);
                insertAt(pos + common, is.mid(common));
                endInsertRows();
            } else if (is.size() < was.size()) {
                beginRemoveRows({}, pos + common, pos + int(was.size()) - 1);
                m_rows.remove(pos + common, was.size() - common);
                endRemoveRows();
            }
            pos += int(is.size());
            ++a;
            ++b;
        } else if (b < next.size() && !oldNames.contains(next[b].category)) {
            const QList<Row> &is = next[b].rows;
            beginInsertRows({}, pos, pos + int(is.size()) - 1);
            insertAt(pos, is);
            endInsertRows();
            pos += int(is.size());
            ++b;
        } else if (a < old.size() && !newNames.contains(old[a].category)) {
            const qsizetype n = old[a].rows.size();
            beginRemoveRows({}, pos, pos + int(n) - 1);
            m_rows.remove(pos, n);
            endRemoveRows();
            ++a;
        } else {
            // The sections changed order: lay everything out again.
            relayout();
            // relayout() starts afresh from the grid and indexes the sections itself, so whatever
            // the loop has already applied does not matter.
            return;
        }
    }
    indexSections();
}

// Changes the storage only: the caller must wrap it in beginInsertRows() and endInsertRows(), and
// the section lists stay outdated until indexSections() runs.
void TillDrawnRowsModel::insertAt(qsizetype pos, const QList<Row> &rows)
{
    // One move of the rows after `pos`, not one per inserted row.
    QList<Row> merged;
    merged.reserve(m_rows.size() + rows.size());
    std::copy(m_rows.cbegin(), m_rows.cbegin() + pos, std::back_inserter(merged));
    std::copy(rows.cbegin(), rows.cend(), std::back_inserter(merged));
    std::move(m_rows.begin() + pos, m_rows.end(), std::back_inserter(merged));
    m_rows = std::move(merged);
}

// Both lists have one entry per section in the same order. The first grid rows never decrease,
// which the binary search in cardsChanged() relies on.
void TillDrawnRowsModel::indexSections()
{
    m_sectionTitleRow.clear();
    m_sectionFirstGridRow.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].kind == TitleRow) {
            m_sectionTitleRow.append(i);
            m_sectionFirstGridRow.append(m_rows[i].firstGridRow);
        }
    }
}

void TillDrawnRowsModel::cardsChanged(int firstGridRow, int lastGridRow)
{
    if (m_sectionFirstGridRow.isEmpty() || m_columns < 1)
        return;
    // The row holding a card: its section (the last that begins at or before it), then its
    // place in the section.
    const auto rowOf = [this](int gridRow) {
        // Example with 3 columns and sections of 7 and 5 cards: the titles stand at rows 0 and 4,
        // and the sections begin at grid rows 0 and 7. Grid row 10 falls in the second section, so
        // its drawn row is 4 + 1 + (10 - 7) / 3 = 6.
        const auto it = std::upper_bound(m_sectionFirstGridRow.begin(), m_sectionFirstGridRow.end(), gridRow);
        const qsizetype s = qMax<qsizetype>(0, (it - m_sectionFirstGridRow.begin()) - 1);
        return m_sectionTitleRow[s] + 1 + (gridRow - m_sectionFirstGridRow[s]) / m_columns;
    };
    // The range may span title rows between two sections; they are announced too, but their card
    // list is empty.
    const int from = rowOf(firstGridRow);
    const int to = qMin(rowOf(lastGridRow), int(m_rows.size()) - 1);
    if (from <= to)
        emit dataChanged(index(from), index(to), {CardsRole});
}
