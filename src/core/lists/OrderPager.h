#pragma once
#include "lists/OrderListModel.h"
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <functional>

class OrderProvider;

// Every order of a listing, however many pages the server needs for it. The server answers
// newest first and at most `pageSize` orders at a time; each further page asks for the orders
// up to the oldest one seen so far (the same moment included, so orders sharing it are not
// skipped; those already seen are left out). Raises when a page fails.
namespace OrderPager {

inline constexpr int kPageSize = 1000;

// Called after each page with every order so far and how far back through the range the
// pages have come (0 to 1).
using Progress = std::function<void(const QJsonArray &soFar, double progress)>;

QCoro::Task<QJsonArray> fetchAll(OrderProvider *orders, OrderQuery query, QDateTime rangeStart, QDateTime rangeEnd,
                                 Progress progress = {}, int pageSize = kPageSize);

} // namespace OrderPager
