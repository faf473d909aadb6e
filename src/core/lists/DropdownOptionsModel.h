#pragma once
#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// One choice of a searchable drop-down.
struct DropdownOption {
    QString label;      // shown in the row and put into the field once chosen
    QString subtitle;   // second line, may be empty
    QString trailing;   // text at the end of the row, may be empty
    QVariant value;     // what the owner gets back (an id, a name)
    QString searchText; // matched besides the label (a SKU), may be empty
};

// The options and the state of a searchable drop-down: what the field shows, the query as typed,
// the options matching it (case-insensitive substring of label or search text), the selection,
// whether the list is open and which row the arrow keys point at. The QML control only forwards
// focus, typing and keys here and draws what this says.
//
// Owners that filter another way (ask the server) turn `filterEnabled` off, read `query` and
// set the options themselves.
class DropdownOptionsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString query READ query NOTIFY textChanged)
    Q_PROPERTY(bool filterEnabled READ filterEnabled WRITE setFilterEnabled NOTIFY filterEnabledChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY countChanged)
    Q_PROPERTY(bool popupOpen READ popupOpen NOTIFY popupOpenChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QVariant selectedValue READ selectedValue NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectionChanged)
public:
    enum Role { LabelRole = Qt::UserRole + 1, SubtitleRole, TrailingRole, ValueRole };
    Q_ENUM(Role)

    explicit DropdownOptionsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // All options in display order. A list that only grows at its end (catalogue pages arriving)
    // is appended without disturbing the rows shown.
    void setOptions(QList<DropdownOption> options);
    const QList<DropdownOption> &options() const { return m_options; }

    QString text() const { return m_text; }
    QString query() const { return m_text; }
    bool filterEnabled() const { return m_filterEnabled; }
    void setFilterEnabled(bool enabled);
    int count() const { return int(m_visible.size()); }
    int totalCount() const { return int(m_options.size()); }
    bool popupOpen() const { return m_open; }
    int currentIndex() const { return m_current; }
    bool hasSelection() const { return m_selected.isValid(); }
    QVariant selectedValue() const { return m_selected; }
    QString selectedLabel() const { return m_selectedLabel; }

    // Whether the option matches a query (an empty query matches everything).
    static bool matches(const DropdownOption &option, const QString &query);

    // Chooses without telling the owner (an initial value). False when no option has it.
    Q_INVOKABLE bool selectValue(const QVariant &value);
    // The same for a value not among the options (yet): the label is given.
    void setSelection(const QVariant &value, const QString &label);
    // Empties the field and drops the selection, without telling the owner.
    Q_INVOKABLE void reset();

    // The field gained the focus: the list shows the options for the text, if there are any.
    Q_INVOKABLE void focusGained();
    // The field lost the focus (a moment ago) or a tap landed outside: the list goes.
    Q_INVOKABLE void focusLost();
    // The user typed: a selection whose label no longer matches is dropped (the owner is not
    // told); an open list follows the text, and closes when nothing matches until refocused.
    Q_INVOKABLE void edit(const QString &text);
    // Takes the row: selection, field text, list closed; `chosen` tells the owner.
    Q_INVOKABLE bool choose(int row);
    // The clear button: field empty, no selection, `cleared` tells the owner.
    Q_INVOKABLE void clear();
    // Arrow keys: move the highlighted row; Down opens a closed list.
    Q_INVOKABLE void moveCurrent(int delta);
    // Enter: chooses the highlighted row of an open list. False when there was nothing to choose.
    Q_INVOKABLE bool acceptCurrent();
    // Escape: closes an open list. False when it was closed already (the page takes the key).
    Q_INVOKABLE bool escape();

    QVariant valueAt(int row) const;

signals:
    void textChanged();
    void filterEnabledChanged();
    void countChanged();
    void popupOpenChanged();
    void currentIndexChanged();
    void selectionChanged();
    void chosen(const QVariant &value);
    void cleared();

private:
    struct Folded {
        QString label;
        QString search;
    };
    bool matchesFolded(qsizetype i, const QString &foldedQuery) const;
    void refilter();
    void openIfWaiting();
    void setOpen(bool open);
    void setCurrent(int row);
    void setText(const QString &text);

    QList<DropdownOption> m_options;
    std::vector<Folded> m_folded;
    QList<int> m_visible; // rows of m_options shown
    QString m_text;
    QString m_filteredFor; // folded query m_visible was made for
    bool m_filterEnabled = true;
    bool m_open = false;
    // Focused before any option had arrived: the first ones open the list.
    bool m_openWhenFilled = false;
    int m_current = -1;
    QVariant m_selected;
    QString m_selectedLabel;
};
