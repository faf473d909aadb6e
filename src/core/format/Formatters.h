#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// Shared texts: short order numbers, phone numbers, dates (United States English) and
// Indian digit grouping.
namespace Formatters {

// "#" + the last eight characters of an order id (the whole id when it is eight or shorter).
QString shortOrderNumber(const QString &id);
// The last eight characters of an id without "#"; "N/A" when the id is empty.
QString shortOrderIdOrNA(const QString &id);

// The bell's badge: empty at 0 (no badge), "99+" from 100.
QString unreadBadge(int count);

// --- phone numbers ---
// Lenient form used for every mobile number sent to the customer book: ten digits get "+91",
// eleven or more get "+", a leading "+" keeps only its digits, anything shorter stays as typed.
QString normalizeMobile(const QString &text);
// Strict form used when a number is typed at the till: none when it cannot be a mobile number.
std::optional<QString> validateAndNormalizePhone(const QString &text);
// The strict form when valid, otherwise the text trimmed.
QString normalizeStoredPhone(const QString &text);
// Digits only, as WhatsApp's click-to-chat address wants them.
QString normalizeWhatsAppPhone(const QString &text);

// --- dates ---
QLocale usLocale();
// Backend timestamps: "2025-03-05", "2025-03-05T10:00:00", with optional fraction and
// "Z" / "+05:30" / "+0530" / "+05". The result keeps the zone the text carries (local time
// when it names none); none when the text is not such a timestamp.
std::optional<QDateTime> parseIsoDateTime(const QString &text);
// Turns a pattern in the common date-pattern notation ("a" = AM/PM marker, quoted literals)
// into Qt's notation.
QString toQtPattern(const QString &pattern);
// Formats in United States English, in the zone the value carries.
QString formatDateTime(const QDateTime &value, const QString &pattern);
// Parses a backend timestamp and formats it in local time; empty text when it does not parse.
QString formatIsoLocal(const QString &isoText, const QString &pattern);

// Patterns the screens use.
inline const QString kReceiptDateTime = QStringLiteral("dd MMM yyyy, hh:mm a");        // 05 Jan 2025, 02:30 PM
inline const QString kCardDateTime = QStringLiteral("MMM dd, yyyy • hh:mm a");         // Jan 05, 2025 • 02:30 PM
inline const QString kLongCardDateTime = QStringLiteral("MMMM dd, yyyy • hh:mm a");    // January 05, 2025 • 02:30 PM
inline const QString kMonthDayYear = QStringLiteral("MMM dd, yyyy");                   // Jan 05, 2025
inline const QString kMonthDayYearShort = QStringLiteral("MMM d, yyyy");               // Jan 5, 2025
inline const QString kMonthDay = QStringLiteral("MMM dd");                             // Jan 05
inline const QString kMonthDayTime = QStringLiteral("MMM dd, hh:mm a");                // Jan 05, 02:30 PM
inline const QString kDayMonthTime = QStringLiteral("dd MMM, hh:mm a");                // 05 Jan, 02:30 PM
inline const QString kDayMonthYear = QStringLiteral("dd MMM yyyy");                    // 05 Jan 2025
inline const QString kCalendarDate = QStringLiteral("yyyy-MM-dd");                     // 2025-01-05

// Local date-time without a zone, as the backend's date-range queries take it:
// 2025-03-01T00:00:00.000.
QString isoLocalNoZone(const QDateTime &value);
// ISO-8601 text of a stored timestamp: UTC values (and fixed offsets, converted) end in "Z",
// local values carry no zone.
QString isoText(const QDateTime &value);

// --- numbers ---
// Whole number with Indian grouping ("#,##,###"): 1234567 → 12,34,567; rounds ties away from zero.
QString indianGrouped(double value);
QString indianGrouped(qint64 value);

} // namespace Formatters
