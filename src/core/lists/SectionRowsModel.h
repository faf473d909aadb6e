#pragma once
#include "lists/ListModelBase.h"
#include <QStringList>
#include <QVariantList>
#include <functional>

// A grid of cards in sections as the rows a list view draws: per section a title row, then its
// cards a row at a time (as many as the width allows), then room at the end. The model keeps
// where each row's cards begin and one key per card; the screen draws the cards themselves
// (CardsOf). New sections reach views section by section as the rows inserted, removed or
// changed; only a new column count, sections in another order or more separate ranges than a
// view replays well lay everything out again.
class SectionRowsModel : public ListModelBase {
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY figuresChanged)
    Q_PROPERTY(int columns READ columns NOTIFY figuresChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY figuresChanged)
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY figuresChanged)
public:
    enum Kind { TitleRow, CardsRow, TailRow };
    Q_ENUM(Kind)
    enum Role {
        KindRole = Qt::UserRole + 1,
        CategoryRole,
        CardsRole,         // the row's cards as the screen draws them
        RowHeightRole,
        LastInSectionRole,
        FirstCardRole,     // number of the row's first card in the whole grid
        CardCountRole,
    };
    Q_ENUM(Role)

    // A screen's figures. A section is its title, its rows of cards with rowGap below each
    // but the last, and sectionGap below the last.
    struct Layout {
        std::function<int(double width)> columns;
        std::function<double(double width)> cardWidth;
        std::function<double(double width)> cardHeight;
        double titleHeight = 0;
        double rowGap = 0;
        double sectionGap = 0;
        double tailHeight = 0;
    };
    // What tells a card from another: a row whose keys changed is drawn again.
    using Key = quint32;
    // The sections in order; cards are numbered through all of them, keys[n] is card n's.
    struct Sections {
        QStringList names;
        QList<int> sizes;
        QList<Key> keys;
    };
    // The maps the delegates of `count` cards from card `first` on read.
    using CardsOf = std::function<QVariantList(int first, int count)>;

    SectionRowsModel(Layout layout, CardsOf cards, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSections(Sections sections);
    const QStringList &sectionNames() const { return m_names; }
    int cardCount() const { return int(m_keys.size()); }

    double width() const { return m_width; }
    void setWidth(double width);
    int columns() const { return m_columns; }
    double cardWidth() const { return m_layout.cardWidth(m_width); }
    double cardHeight() const { return m_layout.cardHeight(m_width); }
    void setTailHeight(double height);
    // The source is still loading what the rows will show.
    void setLoading(bool loading) { ListModelBase::setLoading(loading); }

    // Cards first..last look different (a cart quantity, a selection): their rows are drawn again.
    void refreshCards(int first, int last);
    void refreshAllCards();

    // The title row of a section; -1 without one.
    Q_INVOKABLE int rowOfSection(int section) const { return m_titleRows.value(section, -1); }
    Q_INVOKABLE int rowOfCategory(const QString &category) const;
    // The category a row belongs to; empty for the room at the end.
    Q_INVOKABLE QString categoryOfRow(int row) const;
    // The row that holds a card, for keyboard moves; -1 when none does.
    Q_INVOKABLE int rowOfCard(int card) const;

signals:
    // Width, columns or card size.
    void figuresChanged();

private:
    struct Row {
        Kind kind = TailRow;
        int section = -1;
        int firstCard = 0;
        int count = 0;
        bool lastInSection = false;
        QString category;
        bool operator==(const Row &) const = default;
    };
    friend class QTypeInfo<Row>;
    QList<Row> rowsOf(const Sections &sections, QList<int> *titleRows) const;
    void relayout();
    // Turns the rows into those of `next` by inserts, removes and changes; false, changing
    // nothing, when that takes a relayout.
    bool applyDiff(const Sections &next, const QList<Row> &rows, const QList<int> &titleRows);
    void adopt(Sections sections, const QList<int> &titleRows);
    double rowHeight(const Row &row) const;

    Layout m_layout;
    CardsOf m_cardsOf;
    double m_width = 0;
    int m_columns = 1;
    double m_tailHeight = 0;
    QStringList m_names;
    QList<int> m_sizes;
    QList<Key> m_keys;
    QList<int> m_firstCards; // of each section
    QList<int> m_titleRows;  // of each section
    QList<Row> m_rows;       // the sections' rows, then the tail
};
// Rows move by memmove when others are inserted before them.
Q_DECLARE_TYPEINFO(SectionRowsModel::Row, Q_RELOCATABLE_TYPE);
