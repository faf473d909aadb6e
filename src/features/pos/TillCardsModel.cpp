#include "pos/TillCardsModel.h"
#include "format/Amounts.h"
#include "pos/TillLayout.h"
#include "pos/TillSections.h"
#include "models/ProductRecord.h"
#include "pos/CartProvider.h"
#include "services/ApiService.h"

#include <QSet>

namespace {
// More ranges than this and one reset is cheaper for a view than replaying them.
constexpr int kMaxRanges = 64;

// Every record read last time is still there at its place (the same record, or a new one of
// the same product): the catalogue kept its products and may have grown.
bool keepsProducts(const QList<quint32> &before, const CatalogueIndex &now, const QList<QString> &beforeIds)
{
    if (now.size() < before.size())
        return false;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i] != now.stamp(int(i)) && beforeIds[i] != now.id(int(i)))
            return false;
    return true;
}

const QList<int> kCartRoles = {TillCardsModel::InCartRole, TillCardsModel::RemainingRole,
                               TillCardsModel::OutOfStockRole, TillCardsModel::LowRemainingRole};

// Keeps drawn rows in step with the grid. A new page arrives as many ranged inserts and a
// refresh: the rows are worked out once, after the last of them.
class DrawnRowsFollower : public QObject {
public:
    DrawnRowsFollower(TillCardsModel *grid, SectionRowsModel *rows) : QObject(rows), m_grid(grid), m_rows(rows)
    {
        connect(grid, &QAbstractItemModel::rowsInserted, this, &DrawnRowsFollower::schedule);
        connect(grid, &QAbstractItemModel::rowsRemoved, this, &DrawnRowsFollower::schedule);
        connect(grid, &QAbstractItemModel::modelReset, this, &DrawnRowsFollower::schedule);
        connect(grid, &QAbstractItemModel::layoutChanged, this, &DrawnRowsFollower::schedule);
        connect(grid, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    bool cartOnly = !roles.isEmpty();
                    for (int r : roles)
                        cartOnly = cartOnly && kCartRoles.contains(r);
                    if (cartOnly && !m_pending) {
                        m_rows->refreshCards(from.row(), to.row());
                        return;
                    }
                    // The rows about to be laid out may keep these cards where they were: they
                    // are drawn again all the same.
                    m_cardsChangedMeanwhile = true;
                    if (!cartOnly)
                        schedule();
                });
        connect(grid, &QObject::destroyed, this, &DrawnRowsFollower::rebuild);
        connect(grid, &ListModelBase::loadingChanged, this, [this] { m_rows->setLoading(m_grid && m_grid->loading()); });
        rebuild();
    }

private:
    void schedule()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &DrawnRowsFollower::rebuild, Qt::QueuedConnection);
    }
    void rebuild()
    {
        m_pending = false;
        m_rows->setSections(m_grid ? m_grid->drawnSections() : SectionRowsModel::Sections());
        if (std::exchange(m_cardsChangedMeanwhile, false))
            m_rows->refreshAllCards();
    }

    QPointer<TillCardsModel> m_grid;
    SectionRowsModel *m_rows;
    bool m_pending = false;
    bool m_cardsChangedMeanwhile = false;
};
} // namespace

TillCardsModel::TillCardsModel(TillCatalogueView *controller, ProductProvider *products, CartProvider *cart, QObject *parent)
    : ListModelBase(parent), m_controller(controller), m_products(products), m_cart(cart)
{
    follow(controller, &TillCardsModel::refresh);
    follow(products, &TillCardsModel::refresh);
    follow(cart, &TillCardsModel::refreshCart);
    refreshCart();
    refresh();
}

int TillCardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TillCardsModel::data(const QModelIndex &index, int role) const
{
    // Views ask with this list's own indexes: those need no full check.
    const bool own = index.isValid() && index.model() == this && index.column() == 0 && index.row() < m_rows.size();
    if ((!own && !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) || !m_products)
        return {};
    const TillGridRow &row = m_rows[index.row()];
    switch (role) {
    case ProductIdRole:
        return idOf(row);
    case InCartRole:
        return inCart(idOf(row));
    case SectionIndexRole:
        return row.section;
    case IndexInSectionRole:
        return row.indexInSection;
    case FirstInSectionRole:
        return row.indexInSection == 0;
    }
    Card &card = cardOf(row);
    const PosProduct &p = card.product;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return p.name();
    case PriceTextRole:
        if (!card.hasPriceText) {
            card.priceText = QStringLiteral("₹") + Amounts::plainNumberText(p.price());
            card.hasPriceText = true;
        }
        return card.priceText;
    case StockRole:
        return p.stock();
    case RemainingRole:
        return p.stock() - inCart(idOf(row));
    case OutOfStockRole:
        return p.stock() - inCart(idOf(row)) < 1;
    case LowRemainingRole:
        return p.stock() - inCart(idOf(row)) <= 9;
    case ImageUrlRole: {
        if (!p.image())
            return QString();
        const QString server = m_products->serverUrl();
        if (card.imageUrl.isNull() || card.imageServer != server) {
            card.imageUrl = ProductRecord::pictureAddress(server, *p.image());
            card.imageServer = server;
        }
        return card.imageUrl;
    }
    case GstRateRole:
        return p.gstRate();
    case CategoryRole:
        return p.category();
    case ProductRole:
        return QVariant::fromValue(p);
    }
    return {};
}

PosProduct TillCardsModel::productOf(const TillGridRow &row) const
{
    const CatalogueIndex &index = m_products->catalogue();
    // A row always names an entry of the index as it stood at the last build, which is the
    // index's present state: the grid rebuilds on every change of the catalogue.
    return row.entry < index.size() && index.stamp(row.entry) == row.stamp ? index.product(row.entry) : PosProduct();
}

TillCardsModel::Card &TillCardsModel::cardOf(const TillGridRow &row) const
{
    const CatalogueIndex &index = m_products->catalogue();
    if (row.entry >= index.size() || index.stamp(row.entry) != row.stamp) {
        m_staleCard = Card();
        return m_staleCard;
    }
    if (const auto it = m_cards.find(row.stamp); it != m_cards.end())
        return *it;
    // Several screenfuls; past that the oldest go with the rest.
    if (m_cards.size() >= 2048)
        m_cards.clear();
    return *m_cards.insert(row.stamp, Card{index.product(row.entry)});
}

QHash<int, QByteArray> TillCardsModel::roleNames() const
{
    return {
        {ProductIdRole, "productId"},
        {NameRole, "name"},
        {PriceTextRole, "priceText"},
        {StockRole, "stock"},
        {InCartRole, "inCart"},
        {RemainingRole, "remaining"},
        {OutOfStockRole, "outOfStock"},
        {LowRemainingRole, "lowRemaining"},
        {ImageUrlRole, "imageUrl"},
        {GstRateRole, "gstRate"},
        {CategoryRole, "category"},
        {SectionIndexRole, "sectionIndex"},
        {IndexInSectionRole, "indexInSection"},
        {FirstInSectionRole, "firstInSection"},
        {ProductRole, "product"},
    };
}

int TillCardsModel::firstRowOfCategory(const QString &category) const
{
    const qsizetype section = m_sections.indexOf(category);
    return section < 0 ? -1 : m_sectionStarts[section];
}

QString TillCardsModel::categoryOfRow(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_products ? m_products->catalogue().categoryName(m_products->catalogue().category(m_rows[row].entry)) : QString();
}

int TillCardsModel::sectionRowCount(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return 0;
    return m_sectionStarts[section + 1] - m_sectionStarts[section];
}

SectionRowsModel::Sections TillCardsModel::drawnSections() const
{
    SectionRowsModel::Sections out;
    out.names = m_sections;
    out.sizes.reserve(m_sections.size());
    for (int s = 0; s < m_sections.size(); ++s)
        out.sizes.append(sectionRowCount(s));
    out.keys.reserve(m_rows.size());
    for (const TillGridRow &row : m_rows)
        out.keys.append(row.stamp);
    return out;
}

QVariantList TillCardsModel::cardMaps(int first, int count) const
{
    // Role names as map keys once, not for every card read.
    static const QList<QPair<int, QString>> roles = [this] {
        QList<QPair<int, QString>> out;
        const QHash<int, QByteArray> names = roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            if (it.key() != ProductRole)
                out.append({it.key(), QString::fromLatin1(it.value())});
        return out;
    }();
    QVariantList cards;
    cards.reserve(count);
    for (int k = 0; k < count && first + k < m_rows.size(); ++k) {
        const QModelIndex at = index(first + k);
        QVariantMap card;
        for (const auto &[role, name] : roles)
            card.insert(name, data(at, role));
        card.insert(QStringLiteral("gridRow"), first + k);
        cards.append(card);
    }
    return cards;
}

SectionRowsModel *TillCardsModel::makeDrawnRows(QObject *parent)
{
    const QPointer<TillCardsModel> grid(this);
    auto *rows = new SectionRowsModel(
        TillLayout::drawnRows(),
        [grid](int first, int count) { return grid ? grid->cardMaps(first, count) : QVariantList(); }, parent);
    new DrawnRowsFollower(this, rows);
    return rows;
}

PosProduct TillCardsModel::productAt(int row) const
{
    return row >= 0 && row < m_rows.size() && m_products ? productOf(m_rows[row]) : PosProduct();
}

void TillCardsModel::refresh()
{
    if (!m_controller || !m_products) {
        if (!m_rows.isEmpty()) {
            beginRemoveRows({}, 0, int(m_rows.size() - 1));
            m_rows.clear();
            endRemoveRows();
        }
        m_built = false;
        m_records.clear();
        m_categoryRecords.clear();
        m_stamps.clear();
        m_ids.clear();
        setSections({}, {0});
        setLoading(false);
        return;
    }
    setLoading(m_products->isLoading());
    const QList<PackedRecord> &records = m_products->products();
    const QList<QJsonObject> &categories = m_products->categories();
    const QString &query = m_controller->searchQuery();
    // Busy flags, a new highlight, the same search typed again: nothing to lay out.
    if (m_built && sameBuffer(records, m_records) && sameBuffer(categories, m_categoryRecords) && query == m_query)
        return;

    const CatalogueIndex &index = m_products->catalogue();
    const TillSections till = TillSections::of(*m_controller, *m_products);
    QList<TillGridRow> next;
    QList<int> starts;
    starts.reserve(till.sections.size() + 1);
    for (int s = 0; s < till.sections.size(); ++s) {
        starts.append(int(next.size()));
        const QList<int> &entries = till.sections[s].entries;
        for (int k = 0; k < entries.size(); ++k)
            next.append(TillGridRow{entries[k], index.stamp(entries[k]), s, k});
    }
    starts.append(int(next.size()));

    // With the same sections and a catalogue that kept its products (and maybe grew), the new
    // rows keep the old ones' order: a wider search or a new page only adds rows, a narrower
    // search only takes some away.
    const bool sameCategories = m_built && (sameBuffer(categories, m_categoryRecords) || categories == m_categoryRecords);
    const bool catalogueKept = sameCategories && keepsProducts(m_stamps, index, m_ids);
    // A keystroke leaves the catalogue as it was: its stamps and ids are taken only when it
    // changed, and while views can read rows only of one catalogue or the other, or of one
    // that kept the other's products.
    bool catalogueTaken = m_built && sameBuffer(records, m_records);
    const auto takeCatalogue = [&] {
        if (std::exchange(catalogueTaken, true))
            return;
        m_stamps.resize(index.size());
        m_ids.resize(index.size());
        // An entry of the same stamp is the same record, id and all.
        for (int i = 0; i < index.size(); ++i) {
            if (m_stamps[i] != index.stamp(i)) {
                m_stamps[i] = index.stamp(i);
                m_ids[i] = index.id(i);
            }
        }
    };
    m_records = records;
    m_categoryRecords = categories;
    m_query = query;
    m_built = true;

    // Rows of a catalogue that kept the last one's products read alike in either.
    if (catalogueKept)
        takeCatalogue();
    const bool sectionsMoved = till.order != m_sections;
    if (m_rows.isEmpty() && next.isEmpty()) {
        takeCatalogue();
        m_sections = till.order;
        m_sectionStarts = starts;
    } else if (m_rows.isEmpty()) {
        takeCatalogue();
        beginInsertRows({}, 0, int(next.size() - 1));
        m_rows = std::move(next);
        m_sections = till.order;
        m_sectionStarts = starts;
        endInsertRows();
    } else if (next.isEmpty()) {
        beginRemoveRows({}, 0, int(m_rows.size() - 1));
        m_rows.clear();
        m_sections = till.order;
        m_sectionStarts = starts;
        endRemoveRows();
        takeCatalogue();
    } else if (catalogueKept && (insertRowsOf(next) || removeRowsOf(next))) {
        m_sections = till.order;
        m_sectionStarts = starts;
        emitChangedRows(std::move(next));
    } else {
        beginResetModel();
        m_rows = std::move(next);
        takeCatalogue();
        m_sections = till.order;
        m_sectionStarts = starts;
        endResetModel();
    }
    if (sectionsMoved)
        emit sectionsChanged();
}

bool TillCardsModel::insertRowsOf(const QList<TillGridRow> &next)
{
    // Each kept row must meet its product again in order; what lies between is new.
    QList<QPair<int, int>> ranges; // first row in `next`, count
    qsizetype kept = 0;
    for (int j = 0; j < next.size(); ++j) {
        if (kept < m_rows.size() && sameProduct(m_rows[kept], next[j])) {
            ++kept;
            continue;
        }
        if (!ranges.isEmpty() && ranges.last().first + ranges.last().second == j) {
            ++ranges.last().second;
        } else {
            if (ranges.size() == kMaxRanges)
                return false;
            ranges.append({j, 1});
        }
    }
    if (kept != m_rows.size())
        return false;
    // Ranges in order: the rows before each one are already those of `next`.
    for (const auto &[first, count] : std::as_const(ranges)) {
        beginInsertRows({}, first, first + count - 1);
        m_rows.insert(first, count, TillGridRow{});
        std::copy(next.cbegin() + first, next.cbegin() + first + count, m_rows.begin() + first);
        endInsertRows();
    }
    return true;
}

bool TillCardsModel::removeRowsOf(const QList<TillGridRow> &next)
{
    // Each new row must be an old one, in order; the old rows it skips are gone.
    QList<QPair<int, int>> ranges; // first row in m_rows, count
    qsizetype kept = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (kept < next.size() && sameProduct(m_rows[i], next[kept])) {
            ++kept;
            continue;
        }
        if (!ranges.isEmpty() && ranges.last().first + ranges.last().second == i) {
            ++ranges.last().second;
        } else {
            if (ranges.size() == kMaxRanges)
                return false;
            ranges.append({i, 1});
        }
    }
    if (kept != next.size())
        return false;
    // From the last: the rows before each range are still where they were.
    for (qsizetype r = ranges.size() - 1; r >= 0; --r) {
        const auto [first, count] = ranges[r];
        beginRemoveRows({}, first, first + count - 1);
        m_rows.remove(first, count);
        endRemoveRows();
    }
    return true;
}

void TillCardsModel::emitChangedRows(QList<TillGridRow> next)
{
    // Rows whose product was converted anew, or that moved within or between sections.
    const qsizetype n = next.size();
    qsizetype firstChanged = -1;
    qsizetype lastChanged = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const TillGridRow &was = m_rows[i];
        const TillGridRow &is = next[i];
        if (was.stamp != is.stamp || was.entry != is.entry || was.section != is.section || was.indexInSection != is.indexInSection) {
            if (firstChanged < 0)
                firstChanged = i;
            lastChanged = i;
        }
    }
    m_rows = std::move(next);
    // One range over them all: views refresh only the delegates they show.
    if (firstChanged >= 0)
        emit dataChanged(index(int(firstChanged)), index(int(lastChanged)));
}

void TillCardsModel::setSections(const QStringList &names, const QList<int> &starts)
{
    m_sectionStarts = starts;
    if (names == m_sections)
        return;
    m_sections = names;
    emit sectionsChanged();
}

void TillCardsModel::refreshCart()
{
    QHash<QString, qint64> next;
    if (m_cart) {
        // The first line of a product counts, as CartProvider::getItemQty has it.
        for (const PosCartItem &line : m_cart->items())
            if (!next.contains(line.productId))
                next.insert(line.productId, line.qty);
    }
    QSet<QString> changed;
    for (auto it = next.cbegin(); it != next.cend(); ++it)
        if (m_inCart.value(it.key()) != it.value())
            changed.insert(it.key());
    for (auto it = m_inCart.cbegin(); it != m_inCart.cend(); ++it)
        if (!next.contains(it.key()))
            changed.insert(it.key());
    m_inCart = std::move(next);
    if (changed.isEmpty())
        return;
    // Usually one product: comparing a few ids beats hashing every row's. Object ids differ
    // mostly in their last characters, so those are looked at first.
    const QStringList ids(changed.cbegin(), changed.cend());
    const bool few = ids.size() <= 8;
    const auto isChanged = [&](const QString &id) {
        if (!few)
            return changed.contains(id);
        for (const QString &c : ids)
            if (c.size() == id.size() && (id.isEmpty() || c.back() == id.back()) && c == id)
                return true;
        return false;
    };
    // The entries of those products first, the ids read in their order; then their rows.
    QList<int> entries;
    for (qsizetype e = 0; e < m_ids.size(); ++e)
        if (isChanged(m_ids[e]))
            entries.append(int(e));
    if (entries.isEmpty())
        return;
    const QSet<int> many = entries.size() > 8 ? QSet<int>(entries.cbegin(), entries.cend()) : QSet<int>();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const int entry = m_rows[i].entry;
        if (many.isEmpty() ? entries.contains(entry) : many.contains(entry)) {
            const QModelIndex at = index(int(i));
            emit dataChanged(at, at, kCartRoles);
        }
    }
}
