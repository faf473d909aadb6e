/*
 * Searches a list of options and keeps the state of the drop-down showing them. m_visible holds
 * indexes into m_options, and m_folded holds the case-folded texts of the same options at the same
 * positions, so the two lists must change together. Focus, typing and choosing set the text first
 * and then call refilter(), which rebuilds m_visible, closes a list left without rows and resets
 * the highlight. The private setters signal real changes only, so calling them again with the same
 * value is harmless.
 */
#include "lists/DropdownOptionsModel.h"

DropdownOptionsModel::DropdownOptionsModel(QObject *parent) : QAbstractListModel(parent) {}

int DropdownOptionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant DropdownOptionsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Two steps: with m_visible {0, 3}, row 1 shows option 3.
    const DropdownOption &o = m_options[m_visible[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return o.label;
    case SubtitleRole:
        return o.subtitle;
    case TrailingRole:
        return o.trailing;
    case ValueRole:
        return o.value;
    }
    return {};
}

QHash<int, QByteArray> DropdownOptionsModel::roleNames() const
{
    return {{LabelRole, "label"}, {SubtitleRole, "subtitle"}, {TrailingRole, "trailing"}, {ValueRole, "value"}};
}

bool DropdownOptionsModel::matches(const DropdownOption &option, const QString &query)
{
    if (query.isEmpty())
        return true;
    return option.label.contains(query, Qt::CaseInsensitive)
           || (!option.searchText.isEmpty() && option.searchText.contains(query, Qt::CaseInsensitive));
}

// Both sides must already be case-folded, since the comparison itself is case-sensitive. i counts
// in m_options, not in the rows shown.
bool DropdownOptionsModel::matchesFolded(qsizetype i, const QString &foldedQuery) const
{
    if (foldedQuery.isEmpty())
        return true;
    const Folded &f = m_folded[size_t(i)];
    return f.label.contains(foldedQuery) || (!f.search.isEmpty() && f.search.contains(foldedQuery));
}

void DropdownOptionsModel::setOptions(QList<DropdownOption> options)
{
    const QString folded = m_filterEnabled ? m_text.toCaseFolded() : QString();
    // Only new options at the end: the rows shown stay, matching newcomers are appended.
    bool grows = options.size() >= m_options.size();
    for (qsizetype i = 0; grows && i < m_options.size(); ++i)
        grows = options[i].value == m_options[i].value && options[i].label == m_options[i].label
                && options[i].subtitle == m_options[i].subtitle && options[i].trailing == m_options[i].trailing
                && options[i].searchText == m_options[i].searchText;
    // Appending also needs m_visible to have been built for the current query. Growing from 3
    // options to 5 tests only options 3 and 4; if 2 rows were shown and both match, rows 2 to 3
    // are inserted.
    if (grows && folded == m_filteredFor) {
        const qsizetype first = m_options.size();
        // An identical list, an empty one included, ends here without a signal, and a focus
        // waiting for options goes on waiting.
        if (first == options.size())
            return;
        // The indexes in m_visible stay right because the old options are an unchanged prefix of
        // the new list.
        m_options = std::move(options);
        m_folded.reserve(size_t(m_options.size()));
        QList<int> added;
        for (qsizetype i = first; i < m_options.size(); ++i) {
            m_folded.push_back({m_options[i].label.toCaseFolded(), m_options[i].searchText.toCaseFolded()});
            if (matchesFolded(i, folded))
                added.append(int(i));
        }
        if (!added.isEmpty()) {
            beginInsertRows({}, int(m_visible.size()), int(m_visible.size() + added.size() - 1));
            m_visible.append(added);
            endInsertRows();
            emit countChanged();
        }
        if (m_open && m_current < 0 && !m_visible.isEmpty())
            setCurrent(0);
        openIfWaiting();
        return;
    }
    m_options = std::move(options);
    m_folded.clear();
    m_folded.reserve(size_t(m_options.size()));
    for (const DropdownOption &o : std::as_const(m_options))
        m_folded.push_back({o.label.toCaseFolded(), o.searchText.toCaseFolded()});
    m_filteredFor = QStringLiteral("\x01"); // nothing cached: filter anew
    // Until this has run, m_visible still holds indexes into the old list.
    refilter();
    openIfWaiting();
}

void DropdownOptionsModel::openIfWaiting()
{
    if (!m_openWhenFilled || m_options.isEmpty())
        return;
    // Used up even when nothing matches, so a later batch does not open the list by itself.
    m_openWhenFilled = false;
    if (!m_visible.isEmpty()) {
        setOpen(true);
        setCurrent(0);
    }
}

void DropdownOptionsModel::setFilterEnabled(bool enabled)
{
    if (enabled == m_filterEnabled)
        return;
    m_filterEnabled = enabled;
    emit filterEnabledChanged();
    // Forces a new pass even where the folded query stays the same, as it does with an empty text.
    m_filteredFor = QStringLiteral("\x01");
    refilter();
}

void DropdownOptionsModel::refilter()
{
    // With the filter off the query is always empty, so every option is shown and typing leaves
    // the rows alone.
    const QString folded = m_filterEnabled ? m_text.toCaseFolded() : QString();
    // Returning here leaves the open state and the highlight untouched, so callers that need them
    // changed do it themselves.
    if (folded == m_filteredFor)
        return;
    QList<int> next;
    // A longer query only narrows: look through the rows shown, not the whole list.
    if (!m_filteredFor.isEmpty() && m_filteredFor != QStringLiteral("\x01") && folded.startsWith(m_filteredFor)) {
        // Whatever contains "tea" also contains "te", so going from "te" to "tea" can only lose
        // rows. Going from "te" to "ta" takes the full pass below.
        next.reserve(m_visible.size());
        for (int i : std::as_const(m_visible))
            if (matchesFolded(i, folded))
                next.append(i);
    } else {
        next.reserve(m_options.size());
        for (qsizetype i = 0; i < m_options.size(); ++i)
            if (matchesFolded(i, folded))
                next.append(int(i));
    }
    m_filteredFor = folded;
    // Compared now, because next is empty or unspecified once it has been moved from.
    const bool countChanges = next.size() != m_visible.size();
    beginResetModel();
    m_visible = std::move(next);
    endResetModel();
    if (countChanges)
        emit countChanged();
    if (m_open && m_visible.isEmpty())
        setOpen(false);
    // Row numbers may mean other options after the reset, so the highlight goes back to the first
    // row instead of staying at its number.
    setCurrent(m_open && !m_visible.isEmpty() ? 0 : -1);
}

void DropdownOptionsModel::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    emit popupOpenChanged();
}

void DropdownOptionsModel::setCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentIndexChanged();
}

void DropdownOptionsModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

// Looks through all options, including those the filter hides; the first with an equal value wins.
bool DropdownOptionsModel::selectValue(const QVariant &value)
{
    for (const DropdownOption &o : std::as_const(m_options)) {
        if (o.value == value) {
            setSelection(o.value, o.label);
            return true;
        }
    }
    return false;
}

void DropdownOptionsModel::setSelection(const QVariant &value, const QString &label)
{
    m_selected = value;
    m_selectedLabel = label;
    emit selectionChanged();
    // The label becomes the query as well, so with the filter on only options matching it remain
    // shown.
    setText(label);
    refilter();
}

void DropdownOptionsModel::reset()
{
    // Read before the selection is dropped; resetting an empty selection gives no
    // selectionChanged.
    const bool had = hasSelection();
    m_selected = QVariant();
    m_selectedLabel.clear();
    if (had)
        emit selectionChanged();
    setText(QString());
    refilter();
}

void DropdownOptionsModel::focusGained()
{
    m_openWhenFilled = m_options.isEmpty();
    refilter();
    // Opened explicitly, since refilter() never opens a list and may return early.
    setOpen(!m_visible.isEmpty());
    setCurrent(m_open ? 0 : -1);
}

void DropdownOptionsModel::focusLost()
{
    // Otherwise options arriving late would open the list of a field that has lost the focus.
    m_openWhenFilled = false;
    setOpen(false);
    setCurrent(-1);
}

void DropdownOptionsModel::edit(const QString &text)
{
    // The comparison is exact: changing "Tea" to "tea" drops the selection, and typing "Tea" again
    // does not bring it back.
    if (hasSelection() && text != m_selectedLabel) {
        m_selected = QVariant();
        m_selectedLabel.clear();
        emit selectionChanged();
    }
    setText(text);
    // A closed list stays closed (refilter only ever closes it).
    refilter();
}

bool DropdownOptionsModel::choose(int row)
{
    if (row < 0 || row >= m_visible.size())
        return false;
    // A copy, because refilter() rebuilds m_visible and a slot may replace the options before the
    // value is emitted below.
    const DropdownOption option = m_options[m_visible[row]];
    m_selected = option.value;
    m_selectedLabel = option.label;
    emit selectionChanged();
    // Closed before refilter(), which would otherwise highlight row 0 again.
    setOpen(false);
    setText(option.label);
    refilter();
    setCurrent(-1);
    // Emitted last, so the owner finds the model settled and may reset it or set new options from
    // its slot.
    emit chosen(option.value);
    return true;
}

void DropdownOptionsModel::clear()
{
    reset();
    emit cleared();
}

void DropdownOptionsModel::moveCurrent(int delta)
{
    if (!m_open) {
        // Opening lands on row 0 whatever the size of delta; upward keys do nothing on a closed
        // list.
        if (delta > 0) {
            refilter();
            setOpen(!m_visible.isEmpty());
            setCurrent(m_open ? 0 : -1);
        }
        return;
    }
    if (m_visible.isEmpty())
        return;
    // Stops at the ends without wrapping: with 5 rows, row 3 moved by 4 gives row 4.
    const int row = m_current < 0 ? 0 : std::clamp(m_current + delta, 0, int(m_visible.size()) - 1);
    setCurrent(row);
}

bool DropdownOptionsModel::acceptCurrent()
{
    if (!m_open || m_current < 0)
        return false;
    return choose(m_current);
}

bool DropdownOptionsModel::escape()
{
    if (!m_open)
        return false;
    focusLost();
    return true;
}

QVariant DropdownOptionsModel::valueAt(int row) const
{
    return row >= 0 && row < m_visible.size() ? m_options[m_visible[row]].value : QVariant();
}
