#include "models/JsonRead.h"
#include "format/Amounts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <cmath>

namespace JsonRead {

std::optional<double> number(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::optional<QString> optionalText(const QJsonValue &value, bool *ok)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    if (ok)
        *ok = false;
    return std::nullopt;
}

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Whole numbers as the server writes them (12, not 12.0; 1e19 in full), those the
        // parser kept exactly to the last digit; other numbers as plain number text.
        if (const auto whole = integer(value, Fraction::Refuse))
            return QString::number(*whole);
        const double d = value.toDouble();
        QString text = Amounts::plainNumberText(d);
        if (std::isfinite(d) && d == std::trunc(d) && text.endsWith(QLatin1String(".0")))
            text.chop(2);
        return text;
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

std::optional<double> decimalFromText(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

double lenientNumber(const QJsonValue &value, double fallback)
{
    if (value.isDouble())
        return number(value).value_or(fallback);
    if (value.isString())
        return decimalFromText(value.toString()).value_or(fallback);
    return fallback;
}

std::optional<qint64> integer(double d, Fraction fraction)
{
    if (!std::isfinite(d))
        return std::nullopt;
    const double whole = std::trunc(d);
    if (whole != d && fraction == Fraction::Refuse)
        return std::nullopt;
    // -2^63 is a qint64, 2^63 is not; both are exact doubles.
    constexpr double limit = 9223372036854775808.0;
    if (whole < -limit || whole >= limit)
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> integer(const QJsonValue &value, Fraction fraction)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Beyond 2^53 the real is rounded; the parser keeps an integer literal exactly.
    if (std::fabs(d) >= 9007199254740992.0 && value.toVariant().typeId() == QMetaType::LongLong)
        return value.toInteger();
    return integer(d, fraction);
}

std::optional<qint64> integerWithin(const QJsonValue &value, qint64 low, qint64 high, Fraction fraction)
{
    const auto n = integer(value, fraction);
    if (!n || *n < low || *n > high)
        return std::nullopt;
    return n;
}

std::optional<qint64> count(const QJsonValue &value, Fraction fraction)
{
    return integerWithin(value, -kLargestCount, kLargestCount, fraction);
}

std::optional<qint64> lenientInteger(const QJsonValue &value, Fraction fraction)
{
    if (!value.isString())
        return integer(value, fraction);
    bool ok = false;
    const qint64 exact = value.toString().trimmed().toLongLong(&ok);
    if (ok)
        return exact;
    const auto d = decimalFromText(value.toString());
    return d ? integer(*d, fraction) : std::nullopt;
}

} // namespace JsonRead
