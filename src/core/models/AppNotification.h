#pragma once
#include "models/AnalyticsModels.h"
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// A notification of the signed-in shop, converted from the backend's JSON on arrival.
struct AppNotification {
    QString id;
    QString type;
    QString title;
    QString message;
    bool isRead = false;
    bool isActive = true;
    int productCount = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> lastTriggeredAt;
    QList<LowStockProductSummary> products;

    // Throws when productCount is present but not a number, or a summary product fails its
    // own conversion.
    static AppNotification fromJson(const QJsonObject &json);

    // updatedAt, else createdAt, else the start of 1970 (local time): the order of the feed.
    QDateTime sortDate() const;
    // The same notification after a clear event of its type: read and no longer active.
    AppNotification cleared() const;
    QVariantMap toVariantMap() const;
};
// Nothing in it points into itself: the feed moves notifications with memmove.
Q_DECLARE_TYPEINFO(AppNotification, Q_RELOCATABLE_TYPE);

namespace notification_readers {
// Text form, or empty when absent or null.
QString textOrEmpty(const QJsonValue &value);
// Parsed from the text form; none when absent, null or unparsable.
std::optional<QDateTime> dateTime(const QJsonValue &value);
// A number truncated toward zero; `fallback` when absent, null or beyond int; throws for other
// types.
int truncatedInt(const QJsonValue &value, int fallback, const char *key);
} // namespace notification_readers
