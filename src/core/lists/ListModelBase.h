#pragma once
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <iterator>

// What every list the screens show has in common: its rows, whether the holder behind it is
// loading, whether it has more to load, and how it follows the holder's changed() signal.
// A change reaches views as the cheapest signals that describe it: rows inserted or removed
// (in a few ranges), one row moved, dataChanged for rows whose contents changed; anything else
// is a reset. Views keep their delegates and scroll position through all but the last.
class ListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit ListModelBase(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    int count() const { return rowCount(); }

    // Views ask for the next page through these; QML may also call fetchMore() itself.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    Q_INVOKABLE void fetchMore();

signals:
    void loadingChanged();
    void hasMoreChanged();
    void countChanged();

protected:
    void setLoading(bool loading);
    void setHasMore(bool hasMore);
    // Starts loading the next page; only called while hasMore and not loading.
    virtual void requestMore() {}

    // Calls `refresh` whenever the holder notifies, and once more when it is destroyed (the
    // model's QPointer to it is null by then, so the refresh empties the list).
    template<typename Holder, typename Model>
    void follow(Holder *holder, void (Model::*refresh)())
    {
        if (!holder)
            return;
        const auto update = static_cast<Update>(refresh);
        connect(holder, &Holder::changed, this, [this, update] { runUpdate(update); });
        connect(holder, &QObject::destroyed, this, [this, update] { runUpdate(update); });
    }

    // Turns `rows` into `next`, telling views how. Rows are matched by key(row) (what identifies
    // a record: its id); same(a, b) says whether a matched row still shows the same thing.
    template<typename Row, typename Key, typename Same>
    void replaceRows(QList<Row> &rows, QList<Row> next, Key key, Same same);

    // Runs a load nobody waits for. Its failure is already logged by the holder.
    static QCoro::Task<void> runDetached(QCoro::Task<void> task);

private:
    using Update = void (ListModelBase::*)();
    // A view that answers our signals by changing a holder (adding to the cart, asking for the
    // next page) notifies us in the middle of an update: that refresh waits for the current one.
    void runUpdate(Update update);

    // More separate ranges than this, and one reset serves a view better.
    static constexpr int maxRanges = 64;

    // Each tries one way of turning rows[head, head + oldMiddle) into next[head, head + newMiddle)
    // and applies it when it fits; false when it does not.
    template<typename Row, typename Key>
    bool insertMissing(QList<Row> &rows, const QList<Row> &next, qsizetype head, qsizetype oldMiddle,
                       qsizetype newMiddle, Key key);
    template<typename Row, typename Key>
    bool removeMissing(QList<Row> &rows, const QList<Row> &next, qsizetype head, qsizetype oldMiddle,
                       qsizetype newMiddle, Key key);
    template<typename Row, typename Key>
    bool moveOne(QList<Row> &rows, const QList<Row> &next, qsizetype head, qsizetype oldMiddle,
                 qsizetype newMiddle, Key key);
    void emitChangedRuns(const QList<bool> &changed);

    bool m_loading = false;
    bool m_hasMore = false;
    bool m_updating = false;
    QList<Update> m_pending;
};

template<typename Row, typename Key, typename Same>
void ListModelBase::replaceRows(QList<Row> &rows, QList<Row> next, Key key, Same same)
{
    const qsizetype oldCount = rows.size();
    const qsizetype newCount = next.size();
    const qsizetype shorter = std::min(oldCount, newCount);
    qsizetype head = 0;
    while (head < shorter && key(rows[head]) == key(next[head]))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && key(rows[oldCount - 1 - tail]) == key(next[newCount - 1 - tail]))
        ++tail;
    const qsizetype oldMiddle = oldCount - head - tail;
    const qsizetype newMiddle = newCount - head - tail;

    if (oldMiddle > 0 && newMiddle > 0) {
        // Several rows added, or several removed, between kept ones; one row that moved to the
        // other end of the changed stretch (a feed re-sorted after an update). Anything else
        // is a new list.
        if (!insertMissing(rows, next, head, oldMiddle, newMiddle, key)
            && !removeMissing(rows, next, head, oldMiddle, newMiddle, key)
            && !moveOne(rows, next, head, oldMiddle, newMiddle, key)) {
            beginResetModel();
            rows = std::move(next);
            endResetModel();
            return;
        }
    } else if (oldMiddle > 0) {
        beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
        rows.remove(head, oldMiddle);
        endRemoveRows();
    } else if (newMiddle > 0) {
        beginInsertRows({}, int(head), int(head + newMiddle - 1));
        QList<Row> merged;
        merged.reserve(newCount);
        std::copy(rows.constBegin(), rows.constBegin() + head, std::back_inserter(merged));
        std::copy(next.constBegin() + head, next.constBegin() + head + newMiddle, std::back_inserter(merged));
        std::copy(rows.constBegin() + head, rows.constEnd(), std::back_inserter(merged));
        rows = std::move(merged);
        endInsertRows();
    }

    // Rows now stand where they stand in `next`; inserted ones are already the new ones.
    QList<bool> changed(newCount, false);
    bool any = false;
    for (qsizetype i = 0; i < newCount; ++i) {
        if (!same(rows[i], next[i])) {
            changed[i] = true;
            any = true;
        }
    }
    rows = std::move(next);
    if (any)
        emitChangedRuns(changed);
}

template<typename Row, typename Key>
bool ListModelBase::insertMissing(QList<Row> &rows, const QList<Row> &next, qsizetype head, qsizetype oldMiddle,
                                  qsizetype newMiddle, Key key)
{
    if (newMiddle <= oldMiddle)
        return false;
    // Every old row meets its key again, in order; the rows in between are new.
    QList<QPair<qsizetype, qsizetype>> ranges; // first row in `next`, count
    qsizetype kept = head;
    for (qsizetype j = head; j < head + newMiddle; ++j) {
        if (kept < head + oldMiddle && key(rows[kept]) == key(next[j])) {
            ++kept;
        } else if (!ranges.isEmpty() && ranges.last().first + ranges.last().second == j) {
            ++ranges.last().second;
        } else {
            if (ranges.size() == maxRanges)
                return false;
            ranges.append({j, 1});
        }
    }
    if (kept != head + oldMiddle)
        return false;
    // In order: the rows before each range are already those of `next`.
    for (const auto &[first, count] : std::as_const(ranges)) {
        beginInsertRows({}, int(first), int(first + count - 1));
        QList<Row> merged;
        merged.reserve(rows.size() + count);
        std::copy(rows.constBegin(), rows.constBegin() + first, std::back_inserter(merged));
        std::copy(next.constBegin() + first, next.constBegin() + first + count, std::back_inserter(merged));
        std::copy(rows.constBegin() + first, rows.constEnd(), std::back_inserter(merged));
        rows = std::move(merged);
        endInsertRows();
    }
    return true;
}

template<typename Row, typename Key>
bool ListModelBase::removeMissing(QList<Row> &rows, const QList<Row> &next, qsizetype head, qsizetype oldMiddle,
                                  qsizetype newMiddle, Key key)
{
    if (oldMiddle <= newMiddle)
        return false;
    QList<QPair<qsizetype, qsizetype>> ranges; // first row in `rows`, count
    qsizetype kept = head;
    for (qsizetype i = head; i < head + oldMiddle; ++i) {
        if (kept < head + newMiddle && key(rows[i]) == key(next[kept])) {
            ++kept;
        } else if (!ranges.isEmpty() && ranges.last().first + ranges.last().second == i) {
            ++ranges.last().second;
        } else {
            if (ranges.size() == maxRanges)
                return false;
            ranges.append({i, 1});
        }
    }
    if (kept != head + newMiddle)
        return false;
    // From the last: the rows before each range are still where they were.
    for (qsizetype r = ranges.size() - 1; r >= 0; --r) {
        const auto [first, count] = ranges[r];
        beginRemoveRows({}, int(first), int(first + count - 1));
        rows.remove(first, count);
        endRemoveRows();
    }
    return true;
}

template<typename Row, typename Key>
bool ListModelBase::moveOne(QList<Row> &rows, const QList<Row> &next, qsizetype head, qsizetype oldMiddle,
                            qsizetype newMiddle, Key key)
{
    const qsizetype k = oldMiddle;
    if (k != newMiddle || k < 2)
        return false;
    bool toEnd = key(next[head + k - 1]) == key(rows[head]);
    for (qsizetype t = 0; toEnd && t < k - 1; ++t)
        toEnd = key(next[head + t]) == key(rows[head + 1 + t]);
    if (toEnd) {
        beginMoveRows({}, int(head), int(head), {}, int(head + k));
        rows.move(head, head + k - 1);
        endMoveRows();
        return true;
    }
    bool toFront = key(next[head]) == key(rows[head + k - 1]);
    for (qsizetype t = 0; toFront && t < k - 1; ++t)
        toFront = key(next[head + 1 + t]) == key(rows[head + t]);
    if (toFront) {
        beginMoveRows({}, int(head + k - 1), int(head + k - 1), {}, int(head));
        rows.move(head + k - 1, head);
        endMoveRows();
        return true;
    }
    return false;
}
