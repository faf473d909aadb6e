/*
 * Turns ids, counts, phone numbers, timestamps and whole numbers into the texts shown or sent, and
 * reads timestamps back. The functions keep no state between calls. Phone functions reduce the
 * input to its ASCII digits and then decide on a prefix by digit count. Timestamp text is parsed
 * into a QDateTime that keeps its own zone, and conversion to local time or UTC happens only when
 * it is formatted.
 */
#include "format/Formatters.h"

#include <QRegularExpression>
#include <cmath>

namespace Formatters {

QString unreadBadge(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString shortOrderNumber(const QString &id)
{
    // "ORDER-12345678" gives "#12345678"; right(8) is reached only for longer ids.
    return QLatin1Char('#') + (id.size() <= 8 ? id : id.right(8));
}

QString shortOrderIdOrNA(const QString &id)
{
    if (id.isEmpty())
        return QStringLiteral("N/A");
    return id.size() <= 8 ? id : id.right(8);
}

namespace {
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}
}

// Never refuses: "98765 43210" becomes "+919876543210", while "12345" comes back trimmed but
// otherwise as typed.
QString normalizeMobile(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString digits = digitsOf(trimmed);
    if (trimmed.startsWith(QLatin1Char('+')))
        return QLatin1Char('+') + digits;
    if (digits.size() == 10)
        return QStringLiteral("+91") + digits;
    if (digits.size() >= 11)
        return QLatin1Char('+') + digits;
    return trimmed;
}

// Applies the same prefixes as normalizeMobile() but bounds the length: a number with "+" needs 10
// to 15 digits, so "+12345" is refused here and kept there.
std::optional<QString> validateAndNormalizePhone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString digits = digitsOf(trimmed);
    if (trimmed.startsWith(QLatin1Char('+'))) {
        if (digits.size() >= 10 && digits.size() <= 15)
            return QLatin1Char('+') + digits;
        return std::nullopt;
    }
    if (digits.size() == 10)
        return QStringLiteral("+91") + digits;
    if (digits.size() >= 11 && digits.size() <= 15)
        return QLatin1Char('+') + digits;
    return std::nullopt;
}

QString normalizeStoredPhone(const QString &text)
{
    return validateAndNormalizePhone(text).value_or(text.trimmed());
}

QString normalizeWhatsAppPhone(const QString &text)
{
    return digitsOf(text);
}

QLocale usLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    // Groups 1 to 3 hold the date, 4 to 7 the time with seconds and fraction optional, 8 the zone.
    // A group that did not take part is captured as empty text, which toInt() reads as 0, so a
    // bare date means midnight.
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Pads and cuts the fraction to three digits: "5" becomes "500" and 500 ms, "123456" is cut to
    // 123 ms without rounding.
    const int ms = m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The expression checks digit counts only; this refuses values such as 2025-02-30 or 25:00.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time); // local time
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    // Without the colon, the three offset spellings differ only in length. "+05:30" becomes
    // "0530", so 5 * 3600 + 30 * 60 = 19800 seconds; "+05" has no minutes part.
    const QString hhmm = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int hours = hhmm.left(2).toInt();
    const int minutes = hhmm.size() > 2 ? hhmm.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
}

QString toQtPattern(const QString &pattern)
{
    QString out;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == QLatin1Char('a')) {
            // AP also makes Qt read hh as a 12-hour value, so 14:30 under "hh:mm a" shows as 02:30
            // PM. A run such as "aa" yields one marker, and an "a" inside quotes stays a letter.
            out += QStringLiteral("AP");
            while (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('a'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString formatDateTime(const QDateTime &value, const QString &pattern)
{
    return usLocale().toString(value, toQtPattern(pattern));
}

QString formatIsoLocal(const QString &isoText, const QString &pattern)
{
    const auto parsed = parseIsoDateTime(isoText);
    return parsed ? formatDateTime(parsed->toLocalTime(), pattern) : QString();
}

QString isoLocalNoZone(const QDateTime &value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// The zone decides the form: 10:00 at +05:30 is written as 04:30 with "Z", whereas a local value
// keeps its clock time unmarked.
QString isoText(const QDateTime &value)
{
    if (value.timeSpec() == Qt::LocalTime)
        return value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    return value.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString indianGrouped(qint64 value)
{
    const bool negative = value < 0;
    // Work on the unsigned magnitude so the smallest value does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString out;
    if (digits.size() <= 3) {
        out = digits;
    } else {
        // The last three digits form one group and the rest goes in pairs from the right: 1234567
        // starts as "567" with head "1234", gains "34," and finally "12,". The loop stops at one
        // or two digits, so head is never empty afterwards.
        out = digits.right(3);
        QString head = digits.left(digits.size() - 3);
        while (head.size() > 2) {
            out.prepend(head.right(2) + QLatin1Char(','));
            head.chop(2);
        }
        out.prepend(head + QLatin1Char(','));
    }
    return negative ? QLatin1Char('-') + out : out;
}

QString indianGrouped(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Converting to an integer drops the sign of a negative zero, so -0.4 shows as "0"; -2.5
    // becomes -3.
    const double rounded = std::round(value); // ties away from zero
    // The limit lies just inside the 64-bit range, beyond which the cast below would be undefined;
    // such values are printed ungrouped.
    if (rounded >= 9.2e18 || rounded <= -9.2e18)
        return QString::number(rounded, 'f', 0);
    return indianGrouped(qint64(rounded));
}

} // namespace Formatters
