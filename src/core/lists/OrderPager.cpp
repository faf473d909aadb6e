/*
 * Gathers a whole orders listing page by page, moving the query's end date back to the oldest
 * creation time found in each page. Neighbouring pages overlap at that moment, so ids already
 * taken are skipped. The loop ends on a short page, one with nothing new, or one without a
 * readable date.
 */
#include "lists/OrderPager.h"
#include "format/Formatters.h"
#include "models/SaleOrderRecord.h"
#include "providers/OrderProvider.h"
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace OrderPager {

QCoro::Task<QJsonArray> fetchAll(OrderProvider *orders, OrderQuery query, QDateTime rangeStart, QDateTime rangeEnd,
                                 Progress progress, int pageSize)
{
    QJsonArray all;
    QSet<QString> seen;
    const QPointer<OrderProvider> holder(orders);
    // At least 1 ms, so an empty or reversed range cannot cause a division by zero.
    const double span = std::max<qint64>(1, rangeStart.msecsTo(rangeEnd));
    for (;;) {
        // The provider may go away between pages; what was gathered so far is then the result.
        if (!holder)
            co_return all;
        const QJsonArray page = co_await holder->listOrders(query.customerPhone, query.endDate, query.paymentMethod,
                                                            query.startDate, query.status, pageSize);
        int added = 0;
        QString oldest;
        std::optional<QDateTime> oldestTime;
        for (const QJsonValue &v : page) {
            const QJsonObject o = v.toObject();
            const QString id = SaleOrderRecord::id(o);
            const QString created = o.value(QLatin1String("createdAt")).toString();
            if (const auto t = Formatters::parseIsoDateTime(created); t && (!oldestTime || *t < *oldestTime)) {
                oldestTime = t;
                oldest = created;
            }
            if (!id.isEmpty() && seen.contains(id))
                continue;
            seen.insert(id);
            all.append(v);
            ++added;
        }
        const bool last = page.size() < pageSize || added == 0 || oldest.isEmpty();
        if (progress) {
            // In a ten-day range, an oldest order four days before the end gives 0.4; the last
            // page reports 1.
            const double done = last || !oldestTime ? 1.0 : oldestTime->msecsTo(rangeEnd) / span;
            progress(all, std::clamp(done, 0.0, 1.0));
        }
        if (last)
            co_return all;
        query.endDate = oldest;
    }
}

} // namespace OrderPager
