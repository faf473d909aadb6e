#include "format/Amounts.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

// Digits of |value| rounded to `decimals` places, ties away from zero, decided on the exact
// binary value (printf alone breaks exact ties to even: 0.125 would give 0.12).
std::string roundedDigits(double magnitude, int decimals)
{
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    // A double's lowest bit is 2^(exponent-53); that many fraction digits write it exactly.
    const int exact = std::max(decimals + 1, 53 - exponent);
    const int precision = std::min(exact, 1100);
    std::string text(size_t(precision) + 400, '\0');
    const int length = std::snprintf(text.data(), text.size(), "%.*f", precision, magnitude);
    text.resize(size_t(length));

    const size_t point = text.find('.');
    std::string intPart = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    fraction.resize(size_t(decimals) + 1, '0');
    const bool roundUp = fraction[size_t(decimals)] >= '5';
    fraction.resize(size_t(decimals));

    std::string digits = intPart + fraction;
    if (roundUp) {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9') {
            digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    if (decimals > 0)
        digits.insert(digits.size() - size_t(decimals), 1, '.');
    return digits;
}

bool isZeroText(const std::string &digits)
{
    for (char c : digits)
        if (c != '0' && c != '.')
            return false;
    return true;
}

} // namespace

namespace Amounts {

QString fixedAmountText(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    decimals = std::clamp(decimals, 0, 20);
    const std::string digits = roundedDigits(std::fabs(value), decimals);
    const bool negative = std::signbit(value) && !isZeroText(digits);
    return QString::fromLatin1((negative ? "-" : "") + digits);
}

QString quantityText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return plainNumberText(value);
}

QString plainNumberText(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    char buffer[64];
    const double magnitude = std::fabs(value);
    const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (fixed) {
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    // Exponent as "1e+21" / "1.5e-7": no zero padding, explicit sign.
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    const QChar sign = exponent.startsWith(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('+');
    if (exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+')))
        exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return mantissa + QLatin1Char('e') + sign + exponent;
}

QString groupedAmountText(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    QString text = fixedAmountText(value, 2);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString fraction = text.section(QLatin1Char('.'), 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString grouped;
    if (intPart.size() <= 3) {
        grouped = intPart;
    } else {
        grouped = intPart.right(3);
        qsizetype end = intPart.size() - 3;
        while (end > 0) {
            const qsizetype start = std::max<qsizetype>(0, end - 2);
            grouped.prepend(intPart.mid(start, end - start) + QLatin1Char(','));
            end = start;
        }
    }
    if (!fraction.isEmpty())
        grouped += QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + grouped : grouped;
}

qint64 toPaise(double rupees)
{
    if (!std::isfinite(rupees))
        return 0;
    // Far beyond any bill (₹10 lakh crore). Counts up to here, and sums and differences of a
    // few of them, stay below 2^53: back in rupees they are still exact to the paisa.
    constexpr double limit = 1e13;
    if (std::fabs(rupees) >= limit)
        return qint64(rupees < 0 ? -limit : limit) * 100;
    // Below a tenth of a paisa nothing rounds up; written in full such a number (5e-324) would
    // not fit the buffer.
    if (std::fabs(rupees) < 0.001)
        return 0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(rupees), std::chars_format::fixed);
    if (result.ec != std::errc())
        return 0;
    const std::string_view text(buffer, size_t(result.ptr - buffer));
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    qint64 paise = 0;
    for (char c : whole)
        paise = paise * 10 + (c - '0');
    for (size_t i = 0; i < 2; ++i)
        paise = paise * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 2 && fraction[2] >= '5')
        ++paise;
    return std::signbit(rupees) ? -paise : paise;
}

Checkout Checkout::of(double total, std::optional<double> credit, const QString &received, bool useWallet)
{
    bool ok = false;
    const double typed = received.trimmed().toDouble(&ok);
    return ofPaid(total, credit, ok ? std::max<qint64>(0, toPaise(typed)) : 0, useWallet);
}

qint64 Checkout::walletPaise(double total, std::optional<double> credit, bool useWallet)
{
    const qint64 totalP = std::max<qint64>(0, toPaise(total));
    const qint64 availableP = std::max<qint64>(0, toPaise(credit.value_or(0)));
    return useWallet ? std::min(totalP, availableP) : 0;
}

Checkout Checkout::ofPaid(double total, std::optional<double> credit, qint64 paidPaise, bool useWallet)
{
    const qint64 totalP = std::max<qint64>(0, toPaise(total));
    const qint64 availableP = std::max<qint64>(0, toPaise(credit.value_or(0)));
    const qint64 paidP = std::max<qint64>(0, paidPaise);
    const qint64 walletP = walletPaise(total, credit, useWallet);
    const qint64 remainingP = std::max<qint64>(0, totalP - paidP - walletP);
    const qint64 balanceP = remainingP / 100 * 100;

    Checkout c;
    c.total = fromPaise(totalP);
    c.available = fromPaise(availableP);
    c.paid = fromPaise(paidP);
    c.walletUsed = fromPaise(walletP);
    c.remaining = fromPaise(remainingP);
    c.balance = fromPaise(balanceP);
    c.roundOff = fromPaise(remainingP - balanceP);
    c.customerNeeded = !credit.has_value() && balanceP >= 100;
    return c;
}

QString Checkout::receivedText(double total, std::optional<double> credit, bool useWallet)
{
    const qint64 totalP = std::max<qint64>(0, toPaise(total));
    const qint64 availableP = std::max<qint64>(0, toPaise(credit.value_or(0)));
    return fixedAmountText(fromPaise(useWallet ? totalP - std::min(totalP, availableP) : totalP), 0);
}

qint64 cappedSum(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b < 0 ? -std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::max();
    return std::max(r, -std::numeric_limits<qint64>::max());
}

qint64 cappedProduct(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? -std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::max();
    return std::max(r, -std::numeric_limits<qint64>::max());
}

} // namespace Amounts
