/*
 * Carries the state list models share: paging, loading flags and the order of refreshes. Row
 * signals from the subclasses are turned into countChanged here, and fetchMore() reaches
 * requestMore() only while more rows exist and no load is running.
 */
#include "lists/ListModelBase.h"

ListModelBase::ListModelBase(QObject *parent) : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &ListModelBase::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ListModelBase::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ListModelBase::countChanged);
}

bool ListModelBase::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_hasMore && !m_loading;
}

void ListModelBase::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        requestMore();
}

void ListModelBase::fetchMore() { fetchMore(QModelIndex()); }

void ListModelBase::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ListModelBase::setHasMore(bool hasMore)
{
    if (hasMore == m_hasMore)
        return;
    m_hasMore = hasMore;
    emit hasMoreChanged();
}

void ListModelBase::runUpdate(Update update)
{
    if (m_updating) {
        // A refresh already queued is not added twice, since one later run covers both requests.
        if (!m_pending.contains(update))
            m_pending.append(update);
        return;
    }
    m_updating = true;
    (this->*update)();
    // Checked anew each round, because a queued refresh may itself queue another.
    while (!m_pending.isEmpty())
        (this->*m_pending.takeFirst())();
    m_updating = false;
}

QCoro::Task<void> ListModelBase::runDetached(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// Joins neighbouring changed rows into one signal: flags {no, yes, yes, no, yes} give dataChanged
// for rows 1 to 2 and for row 4.
void ListModelBase::emitChangedRuns(const QList<bool> &changed)
{
    const qsizetype n = changed.size();
    for (qsizetype i = 0; i < n;) {
        if (!changed[i]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end + 1 < n && changed[end + 1])
            ++end;
        emit dataChanged(index(int(i)), index(int(end)));
        i = end + 1;
    }
}
