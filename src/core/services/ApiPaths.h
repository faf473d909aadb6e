#pragma once
// REST paths and the pieces put into them, percent-encoded: whatever a backend, a stored row or
// the user gives, it stays one path segment or one query value.
#include <QString>
#include <QUrl>

namespace ApiPaths {
// One path segment or query value, percent-encoded.
inline QString segment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
inline QString order(const QString &orderId)
{
    return QStringLiteral("/orders/") + segment(orderId);
}
inline QString shift(const QString &shiftId, const char *tail = "")
{
    return QStringLiteral("/shifts/") + segment(shiftId) + QLatin1String(tail);
}
} // namespace ApiPaths
