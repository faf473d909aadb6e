#include "ProductListScreenModel.h"
#include "LabelPrintModel.h"
#include "format/Amounts.h"
#include "shell/Pages.h"
#include "lists/CatalogueIndex.h"
#include "lists/DisplayRowsModel.h"
#include "models/ProductRecord.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"
#include "shell/DialogHost.h"
#include "shell/DialogModel.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace ProductListLayout {

namespace {
constexpr double kColumnGap = 10;
constexpr double kRowGap = 12;
constexpr double kSidePadding = 32; // 16 on each side
constexpr double kSectionGap = 24;
constexpr double kMarker = 1;
constexpr double kCurrentLead = 50;
}

int columns(double width)
{
    return width < 600 ? 2 : width < 1100 ? 4 : 5;
}

double aspect(double width)
{
    return width < 380 ? 0.65 : width < 600 ? 0.7 : 0.75;
}

double cardWidth(double width)
{
    const int c = columns(width);
    return std::max(0.0, (width - ((c - 1) * kColumnGap + kSidePadding)) / c);
}

double cardHeight(double width)
{
    return cardWidth(width) / aspect(width);
}

QList<double> sectionOffsets(double width, const QList<int> &sectionSizes)
{
    QList<double> offsets;
    offsets.reserve(sectionSizes.size());
    double start = 0;
    const int c = columns(width);
    for (int i = 0; i < sectionSizes.size(); ++i) {
        offsets.append(start);
        const int rows = (sectionSizes[i] + c - 1) / c;
        start += kMarker + rows * cardHeight(width) + (rows > 0 ? (rows - 1) * kRowGap : 0) + kSectionGap;
    }
    return offsets;
}

int sectionAt(const QList<double> &offsets, double y)
{
    for (int i = 0; i < offsets.size(); ++i) {
        const bool last = i + 1 == offsets.size();
        if (y >= offsets[i] - kCurrentLead && (last || y < offsets[i + 1] - kCurrentLead))
            return i;
    }
    return -1;
}

SectionRowsModel::Layout drawnRows()
{
    return {&columns, &cardWidth, &cardHeight, kMarker, kRowGap, kSectionGap, tailHeight(false)};
}

double tailHeight(bool loadingMore)
{
    return 50.0 + (loadingMore ? 48 : 0);
}

} // namespace ProductListLayout

namespace ProductListRules {

QList<Section> sections(const CatalogueIndex &catalogue, const QString &query)
{
    const QList<CatalogueIndex::Section> found =
        catalogue.sections(catalogue.matching(query), CatalogueIndex::SectionOrder::ByName);
    QList<Section> out;
    out.reserve(found.size());
    for (const CatalogueIndex::Section &f : found) {
        Section s;
        s.name = catalogue.categoryName(f.category);
        s.products.reserve(f.entries.size());
        for (int entry : f.entries) {
            const PackedRecord &p = catalogue.record(entry);
            if (s.image.isEmpty()) {
                if (const std::optional<QString> image = ProductRecord::image(p); image && !image->isEmpty())
                    s.image = *image;
            }
            s.products.append(p);
            s.stamps.append(catalogue.stamp(entry));
        }
        out.append(std::move(s));
    }
    return out;
}

QList<Section> sections(const QList<QJsonObject> &products, const QString &query)
{
    CatalogueIndex catalogue;
    catalogue.update(PackedRecord::packAll(products));
    return sections(catalogue, query);
}

SectionRowsModel::Sections drawnSections(const QList<Section> &sections)
{
    SectionRowsModel::Sections out;
    out.names.reserve(sections.size());
    out.sizes.reserve(sections.size());
    for (const Section &s : sections) {
        out.names.append(s.name);
        out.sizes.append(int(s.products.size()));
        out.keys.append(s.stamps);
    }
    return out;
}

} // namespace ProductListRules

namespace {
// A load nobody waits for; the holder logs its failure.
QCoro::Task<void> runDetached(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

QString pictureUrl(const QString &server, const QString &image)
{
    if (image.isEmpty())
        return {};
    if (image.startsWith(QLatin1String("http://")) || image.startsWith(QLatin1String("https://")))
        return image;
    return ProductRecord::pictureAddress(server, image);
}
} // namespace

namespace {
QVariantMap cardOf(const PackedRecord &p, int number, const QString &server)
{
    const QString code = ProductRecord::productCode(p);
    const qint64 stock = ProductRecord::stock(p);
    const std::optional<QString> image = ProductRecord::image(p);
    return {
        {QStringLiteral("number"), number},
        {QStringLiteral("id"), ProductRecord::id(p)},
        {QStringLiteral("name"), ProductRecord::name(p)},
        {QStringLiteral("codeText"), code.isEmpty() ? QString() : QStringLiteral("#") + code},
        {QStringLiteral("category"), ProductRecord::category(p).value_or(QString())},
        {QStringLiteral("priceText"), QStringLiteral("₹") + Amounts::fixedAmountText(ProductRecord::price(p), 2)},
        {QStringLiteral("stock"), stock},
        {QStringLiteral("lowStock"), stock < 20},
        {QStringLiteral("imageUrl"), image ? pictureUrl(server, *image) : QString()},
        {QStringLiteral("selected"), false},
    };
}
} // namespace

ProductListScreenModel::ProductListScreenModel(QObject *parent)
    : ScreenModel(parent),
      m_rows(new SectionRowsModel(
          ProductListLayout::drawnRows(), [this](int first, int count) { return cardsOf(first, count); }, this)),
      m_shortcuts(new DisplayRowsModel({QStringLiteral("name"), QStringLiteral("imageUrl"), QStringLiteral("selected")},
                                       QStringLiteral("name"), this))
{
}

QVariantList ProductListScreenModel::cardsOf(int first, int count) const
{
    QVariantList cards;
    cards.reserve(count);
    for (int n = first; n < first + count && n < m_cards.size(); ++n) {
        QVariantMap c = cardOf(m_cards[n], n, m_pictureServer);
        if (m_chosen.contains(c.value(QStringLiteral("id")).toString()))
            c.insert(QStringLiteral("selected"), true);
        cards.append(c);
    }
    return cards;
}

void ProductListScreenModel::setProducts(ProductProvider *products)
{
    if (m_products)
        disconnect(m_products, nullptr, this, nullptr);
    m_products = products;
    if (products)
        connect(products, &ProductProvider::changed, this, &ProductListScreenModel::rebuild);
    rebuild();
}

void ProductListScreenModel::setAuth(AuthProvider *auth) { m_auth = auth; }

bool ProductListScreenModel::loading() const
{
    return m_products && m_products->isLoading() && m_products->productCount() == 0;
}

bool ProductListScreenModel::loadingMore() const
{
    return m_products && m_products->isLoadingMore();
}

void ProductListScreenModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    // A search looks through the whole catalogue, not only the pages scrolled so far.
    if (!text.isEmpty())
        loadWholeCatalogue();
    rebuild();
}

void ProductListScreenModel::setWidth(double width)
{
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    m_width = width;
    emit widthChanged();
    rebuild();
}

void ProductListScreenModel::start()
{
    if (m_products)
        runDetached(m_products->fetchProducts(true));
}

void ProductListScreenModel::loadWholeCatalogue()
{
    if (m_wholeRequested || !m_products || !m_products->hasMore())
        return;
    m_wholeRequested = true;
    runDetached(m_products->fetchAllPages(userId()));
}

std::optional<QString> ProductListScreenModel::userId() const
{
    return m_auth ? m_auth->userId() : std::nullopt;
}

void ProductListScreenModel::rebuild()
{
    const QList<ProductListRules::Section> sections =
        m_products ? ProductListRules::sections(m_products->catalogue(), m_searchText) : QList<ProductListRules::Section>();
    const QString server = m_products ? m_products->serverUrl() : QString();
    m_cards.clear();
    m_order.clear();
    QList<int> sizes;
    QList<QVariantMap> shortcuts;
    for (const ProductListRules::Section &s : sections) {
        m_order.append(s.name);
        sizes.append(int(s.products.size()));
        m_cards.append(s.products);
    }
    if (m_selected.isEmpty() && !m_order.isEmpty()) {
        m_selected = m_order.first();
        emit selectedCategoryChanged();
    }
    for (const ProductListRules::Section &s : sections)
        shortcuts.append({{QStringLiteral("name"), s.name},
                          {QStringLiteral("imageUrl"), pictureUrl(server, s.image)},
                          {QStringLiteral("selected"), s.name == m_selected}});
    m_offsets = ProductListLayout::sectionOffsets(m_width, sizes);
    m_pictureServer = server;
    m_rows->setWidth(m_width);
    m_rows->setSections(ProductListRules::drawnSections(sections));
    m_rows->setTailHeight(ProductListLayout::tailHeight(loadingMore()));
    m_shortcuts->setRows(std::move(shortcuts));
    emit stateChanged();
}

double ProductListScreenModel::offsetOf(const QString &category) const
{
    const qsizetype i = m_order.indexOf(category);
    return i < 0 || m_width <= 0 ? -1 : m_offsets.value(i, -1);
}

void ProductListScreenModel::selectCategory(const QString &category)
{
    if (category == m_selected)
        return;
    m_selected = category;
    emit selectedCategoryChanged();
    emit stateChanged();
    QList<QVariantMap> shortcuts;
    for (int i = 0; i < m_shortcuts->rowCount(); ++i) {
        QVariantMap row = m_shortcuts->rowAt(i);
        row.insert(QStringLiteral("selected"), row.value(QStringLiteral("name")).toString() == category);
        shortcuts.append(row);
    }
    m_shortcuts->setRows(std::move(shortcuts));
}

void ProductListScreenModel::scrolled(double y, double maxY, bool programmatic)
{
    if (programmatic)
        return;
    const int section = ProductListLayout::sectionAt(m_offsets, y);
    if (section >= 0)
        selectCategory(m_order[section]);
    if (m_products && maxY - y <= 500 && !m_products->isLoadingMore() && m_products->hasMore()
        && !m_products->isLoading())
        runDetached(m_products->fetchProducts());
}

void ProductListScreenModel::openCard(int card)
{
    if (card < 0 || card >= m_cards.size() || !m_navigator)
        return;
    m_navigator->push(Page::ProductDetail,
                      {{QStringLiteral("product"), m_cards[card].toObject().toVariantMap()}});
}

void ProductListScreenModel::addProduct()
{
    if (m_navigator)
        m_navigator->push(Page::AddProduct);
}

std::optional<QJsonObject> ProductListScreenModel::findByCode(const QString &code) const
{
    if (!m_products)
        return std::nullopt;
    const CatalogueIndex &catalogue = m_products->catalogue();
    const int entry = catalogue.findByCode(code);
    return entry < 0 ? std::nullopt : std::optional<QJsonObject>(catalogue.record(entry).toObject());
}

QCoro::Task<void> ProductListScreenModel::codeFlow(QString code)
{
    code = code.trimmed();
    if (code.isEmpty() || m_codeBusy)
        co_return;
    m_codeBusy = true;
    QPointer<ProductListScreenModel> self(this);
    std::optional<QJsonObject> found = findByCode(code);
    if (!found && m_products && m_products->hasMore()) {
        QPointer<ProductProvider> products = m_products;
        try {
            const std::optional<QString> uid = userId();
            co_await products->fetchAllPages(uid);
        } catch (...) {
            // What was loaded is searched below; the holder logged the failure.
        }
        if (!self)
            co_return;
        found = findByCode(code);
    }
    if (found) {
        if (m_navigator)
            m_navigator->push(Page::ProductDetail, {{QStringLiteral("product"), found->toVariantMap()}});
        m_codeBusy = false;
        co_return;
    }
    bool create = false;
    if (m_dialogs) {
        QPointer<DialogHost> dialogs = m_dialogs;
        const QString title = QStringLiteral("Unknown Code");
        const QString message = QStringLiteral("No product has the code \"%1\". Add a new product with this SKU?").arg(code);
        const QString yes = QStringLiteral("Add Product");
        const QString no = QStringLiteral("Cancel");
        create = co_await dialogs->confirm(title, message, yes, no);
        if (!self)
            co_return;
    }
    if (create && m_navigator)
        m_navigator->push(Page::AddProduct, {{QStringLiteral("sku"), code}});
    m_codeBusy = false;
}

void ProductListScreenModel::chosenChanged()
{
    m_rows->refreshAllCards();
    emit selectionChanged();
}

void ProductListScreenModel::setSelecting(bool on)
{
    if (on == m_selecting)
        return;
    m_selecting = on;
    if (on)
        loadWholeCatalogue();
    else
        m_chosen.clear();
    chosenChanged();
}

void ProductListScreenModel::toggleCard(int card)
{
    if (card < 0 || card >= m_cards.size())
        return;
    const QString id = ProductRecord::id(m_cards[card]);
    if (id.isEmpty())
        return;
    m_selecting = true;
    if (!m_chosen.remove(id))
        m_chosen.insert(id);
    loadWholeCatalogue();
    chosenChanged();
}

void ProductListScreenModel::toggleCategoryOf(int card)
{
    if (card >= 0 && card < m_cards.size())
        toggleCategory(ProductRecord::categoryOrUncategorized(m_cards[card]));
}

void ProductListScreenModel::toggleCategory(const QString &category)
{
    if (!m_products || category.isEmpty())
        return;
    QStringList ids;
    for (const ProductListRules::Section &s : ProductListRules::sections(m_products->catalogue(), QString()))
        if (s.name == category)
            for (const PackedRecord &p : s.products)
                if (const QString id = ProductRecord::id(p); !id.isEmpty())
                    ids.append(id);
    if (ids.isEmpty())
        return;
    const bool all = std::all_of(ids.begin(), ids.end(), [this](const QString &id) { return m_chosen.contains(id); });
    for (const QString &id : ids) {
        if (all)
            m_chosen.remove(id);
        else
            m_chosen.insert(id);
    }
    m_selecting = true;
    loadWholeCatalogue();
    chosenChanged();
}

void ProductListScreenModel::selectAllShown()
{
    for (const PackedRecord &p : m_cards)
        if (const QString id = ProductRecord::id(p); !id.isEmpty())
            m_chosen.insert(id);
    m_selecting = true;
    chosenChanged();
}

void ProductListScreenModel::clearSelection()
{
    if (m_chosen.isEmpty())
        return;
    m_chosen.clear();
    chosenChanged();
}

QList<QJsonObject> ProductListScreenModel::chosenRecords() const
{
    QList<QJsonObject> out;
    if (!m_products || m_chosen.isEmpty())
        return out;
    QSet<QString> seen;
    for (const ProductListRules::Section &s : ProductListRules::sections(m_products->catalogue(), QString()))
        for (const PackedRecord &p : s.products) {
            const QString id = ProductRecord::id(p);
            if (m_chosen.contains(id) && !seen.contains(id)) {
                seen.insert(id);
                out.append(p.toObject());
            }
        }
    return out;
}

QCoro::Task<void> ProductListScreenModel::labelsFlow()
{
    const QList<QJsonObject> records = chosenRecords();
    if (records.isEmpty() || m_labelsBusy) {
        if (records.isEmpty() && m_messages)
            m_messages->show(QStringLiteral("Choose the products to label first (Space on a card)"), MessageBar::Kind::Info);
        co_return;
    }
    m_labelsBusy = true;
    const QPointer<ProductListScreenModel> self(this);
    // The dialog's model goes with the screen (the dialog host then lets go of it) or after the flow.
    const DialogModel<LabelPrintModel> labels(new LabelPrintModel(this));
    labels->setContext(context());
    labels->setProducts(m_products);
    labels->setAuth(m_auth);
    if (m_labelWiring)
        m_labelWiring(*labels.get());
    labels->setRecords(records);
    co_await labels->start();
    if (self)
        m_labelsBusy = false;
}
