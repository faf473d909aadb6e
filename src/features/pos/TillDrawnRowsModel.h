#pragma once
#include <QtQml/qqmlregistration.h>
#include "lists/ListModelBase.h"
#include <QPointer>
#include <QStringList>

class TillCardsModel;

// The till's grid as the rows a list view draws: for each section its title, then its cards a
// row at a time (as many as the width allows), and room at the end. It follows the product
// grid: a page that adds cards to a section inserts rows after that section's last one or
// refreshes that row, a new section inserts its rows, and a cart change refreshes the rows of
// the cards concerned; only a new width (other columns) lays everything out again.
class TillDrawnRowsModel : public ListModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till")
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY layoutChanged)
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY layoutChanged)
public:
    enum Kind { TitleRow, CardsRow, TailRow };
    Q_ENUM(Kind)
    enum Role {
        KindRole = Qt::UserRole + 1,
        CategoryRole,
        CardsRole,         // the row's cards: maps with the product grid's role names, plus `gridRow`
        RowHeightRole,
        LastInSectionRole,
    };
    Q_ENUM(Role)

    explicit TillDrawnRowsModel(TillCardsModel *grid, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    double width() const { return m_width; }
    void setWidth(double width);
    int columns() const;
    double cardWidth() const;
    double cardHeight() const;

    // The title row of a category's section; -1 when it has none.
    Q_INVOKABLE int rowOfCategory(const QString &category) const;
    // The category a row belongs to; empty for the room at the end.
    Q_INVOKABLE QString categoryOfRow(int row) const;

signals:
    void layoutChanged();

private:
    struct Row {
        Kind kind = TailRow;
        QString category;
        int section = -1;
        int firstGridRow = 0;
        int cardCount = 0;
        QStringList ids;     // product ids of the cards: what tells a changed row
        bool lastInSection = false;
        bool operator==(const Row &) const = default;
    };
    struct Block {
        QString category;
        QList<Row> rows;
    };
    QList<Block> blocksOfGrid() const;
    void scheduleRebuild();
    void rebuild();
    void relayout();
    void applyBlocks(QList<Block> next);
    void insertAt(qsizetype pos, const QList<Row> &rows);
    void cardsChanged(int firstGridRow, int lastGridRow);
    void indexSections();
    double rowHeight(const Row &row) const;

    QPointer<TillCardsModel> m_grid;
    double m_width = 0;
    int m_columns = 0;
    QList<Row> m_rows;             // blocks' rows end to end, then the tail
    QList<int> m_sectionTitleRow;  // by section index of the grid
    QList<int> m_sectionFirstGridRow;
    bool m_rebuildPending = false;
    bool m_cardsChangedMeanwhile = false;
};
