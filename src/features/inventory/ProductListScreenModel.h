#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "lists/SectionRowsModel.h"
#include <QCoro/QCoroTask>
#include "models/PackedRecord.h"
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <functional>

class AuthProvider;
class DialogHost;
class DisplayRowsModel;
class MessageBar;
class Navigator;
class ProductProvider;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// Figures of the catalogue grid: columns and card shape by width, and where each category's
// section begins (a 1-pixel marker, the rows of cards, a 24-pixel gap).
namespace ProductListLayout {
int columns(double width);
double aspect(double width);
double cardWidth(double width);
double cardHeight(double width);
// Start offset of each section, in order, for sections of the given sizes.
QList<double> sectionOffsets(double width, const QList<int> &sectionSizes);
// The section current at scroll offset y (o − 50 ≤ y < next o − 50); -1 above the first.
int sectionAt(const QList<double> &offsets, double y);
// The same figures for the rows the list view draws (the marker is the section's title row).
SectionRowsModel::Layout drawnRows();
// Room below the last cards, with space for the spinner while a page loads.
double tailHeight(bool loadingMore);
} // namespace ProductListLayout

class CatalogueIndex;
class LabelPrintModel;

// Which products the list shows and how they are grouped.
namespace ProductListRules {
struct Section {
    QString name;
    QString image;               // first picture in the section; empty when none has one
    QList<PackedRecord> products; // in the catalogue's order
    QList<quint32> stamps;        // the catalogue's stamp of each: another when the record changed
};
// Products whose name, product code or SKU holds the query (any case; all for an empty one),
// grouped by category ("Uncategorized" without one), groups sorted by character code (upper
// case before lower case).
QList<Section> sections(const CatalogueIndex &catalogue, const QString &query);
QList<Section> sections(const QList<QJsonObject> &products, const QString &query);
// The sections as the drawn rows take them: names, sizes and the stamps of the cards.
SectionRowsModel::Sections drawnSections(const QList<Section> &sections);
} // namespace ProductListRules

// The owner's catalogue: sections by category, search, category shortcuts, endless paging,
// opening a product, a barcode scan that opens the scanned product or offers to create it.
class ProductListScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SectionRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(DisplayRowsModel *shortcuts READ shortcuts CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY selectedCategoryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY stateChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    // Choosing products for shelf labels.
    Q_PROPERTY(bool selecting READ selecting WRITE setSelecting NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    // The highlighted category while the search shows it ("All of …"); empty otherwise.
    Q_PROPERTY(QString choosableCategory READ choosableCategory NOTIFY stateChanged)
public:
    explicit ProductListScreenModel(QObject *parent = nullptr);

    void setProducts(ProductProvider *products);
    void setAuth(AuthProvider *auth);

    SectionRowsModel *rows() const { return m_rows; }
    DisplayRowsModel *shortcuts() const { return m_shortcuts; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString selectedCategory() const { return m_selected; }
    bool loading() const;
    bool loadingMore() const;
    int cardCount() const { return int(m_cards.size()); }
    double width() const { return m_width; }
    void setWidth(double width);

    // First frame: a fresh first page.
    Q_INVOKABLE void start();
    // Start offset of a category's section; -1 while it has none (not laid out yet).
    Q_INVOKABLE double offsetOf(const QString &category) const;
    Q_INVOKABLE void selectCategory(const QString &category);
    // The list scrolled to y of at most maxY: follows the current section (not while a
    // shortcut's scroll runs) and asks for the next page near the end.
    Q_INVOKABLE void scrolled(double y, double maxY, bool programmatic);
    Q_INVOKABLE void openCard(int card);
    Q_INVOKABLE void addProduct();
    // A scanned or typed code: the product with that SKU (or code) opens; an unknown code
    // offers a new product with it as its SKU.
    Q_INVOKABLE void openByCode(const QString &code) { codeFlow(code); }

    QCoro::Task<void> codeFlow(QString code);

    bool selecting() const { return m_selecting; }
    // Leaving clears the choice. Entering loads the whole catalogue, so that a category or
    // "all shown" means every product of it.
    void setSelecting(bool on);
    int selectedCount() const { return int(m_chosen.size()); }
    QString choosableCategory() const { return m_order.contains(m_selected) ? m_selected : QString(); }
    bool isSelected(const QString &id) const { return m_chosen.contains(id); }
    Q_INVOKABLE void toggleCard(int card);
    // Every product of the card's category (or of a named one), added; all of them already
    // chosen: taken out again.
    Q_INVOKABLE void toggleCategoryOf(int card);
    Q_INVOKABLE void toggleCategory(const QString &category);
    // Every card the search shows.
    Q_INVOKABLE void selectAllShown();
    Q_INVOKABLE void clearSelection();
    // The chosen products, in the order of the list (sections, then catalogue order).
    QList<QJsonObject> chosenRecords() const;
    Q_INVOKABLE void printLabels() { labelsFlow(); }
    QCoro::Task<void> labelsFlow();
    // What the label dialog is wired with (the application's preferences, a printer under test).
    using LabelWiring = std::function<void(LabelPrintModel &)>;
    void setLabelWiring(LabelWiring wiring) { m_labelWiring = std::move(wiring); }

signals:
    void selectionChanged();
    void searchTextChanged();
    void selectedCategoryChanged();
    void stateChanged();
    void widthChanged();

private:
    void rebuild();
    std::optional<QString> userId() const;
    std::optional<QJsonObject> findByCode(const QString &code) const;
    void loadWholeCatalogue();

    QPointer<ProductProvider> m_products;
    QPointer<AuthProvider> m_auth;
    QVariantList cardsOf(int first, int count) const;

    SectionRowsModel *m_rows;
    DisplayRowsModel *m_shortcuts;
    QString m_searchText;
    QString m_selected;
    double m_width = 0;
    QList<PackedRecord> m_cards; // in grid order
    QString m_pictureServer;    // what product pictures' paths are relative to
    QStringList m_order;        // section names
    QList<double> m_offsets;
    bool m_wholeRequested = false;
    bool m_codeBusy = false;
    bool m_selecting = false;
    bool m_labelsBusy = false;
    QSet<QString> m_chosen; // product ids
    LabelWiring m_labelWiring;
    void chosenChanged();
};
