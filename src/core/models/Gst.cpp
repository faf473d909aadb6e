#include "models/Gst.h"
#include <limits>

#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace Gst {

namespace {
const QLatin1String kAlphabet("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

int valueOf(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Rates compared in hundredths of a percent: 0.25 % and 0.1 % exist, and a rate read from
// JSON may carry binary noise.
qint64 rateKey(double rate)
{
    return qint64(std::llround(rate * 100));
}
} // namespace

const QList<State> &states()
{
    // 25 and 28 are Daman and Diu and Andhra Pradesh before their reorganisation; older
    // GSTINs still carry them.
    static const QList<State> all = {
        {"01", "Jammu and Kashmir", false},
        {"02", "Himachal Pradesh", false},
        {"03", "Punjab", false},
        {"04", "Chandigarh", true},
        {"05", "Uttarakhand", false},
        {"06", "Haryana", false},
        {"07", "Delhi", false},
        {"08", "Rajasthan", false},
        {"09", "Uttar Pradesh", false},
        {"10", "Bihar", false},
        {"11", "Sikkim", false},
        {"12", "Arunachal Pradesh", false},
        {"13", "Nagaland", false},
        {"14", "Manipur", false},
        {"15", "Mizoram", false},
        {"16", "Tripura", false},
        {"17", "Meghalaya", false},
        {"18", "Assam", false},
        {"19", "West Bengal", false},
        {"20", "Jharkhand", false},
        {"21", "Odisha", false},
        {"22", "Chhattisgarh", false},
        {"23", "Madhya Pradesh", false},
        {"24", "Gujarat", false},
        {"25", "Daman and Diu", true},
        {"26", "Dadra and Nagar Haveli and Daman and Diu", true},
        {"27", "Maharashtra", false},
        {"28", "Andhra Pradesh (old)", false},
        {"29", "Karnataka", false},
        {"30", "Goa", false},
        {"31", "Lakshadweep", true},
        {"32", "Kerala", false},
        {"33", "Tamil Nadu", false},
        {"34", "Puducherry", false},
        {"35", "Andaman and Nicobar Islands", true},
        {"36", "Telangana", false},
        {"37", "Andhra Pradesh", false},
        {"38", "Ladakh", true},
        {"97", "Other Territory", false},
    };
    return all;
}

std::optional<State> stateOf(const QString &code)
{
    for (const State &s : states())
        if (s.code == code)
            return s;
    return std::nullopt;
}

QChar checkCharacter(QStringView first14)
{
    if (first14.size() != 14)
        return {};
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        const int v = valueOf(first14[i]);
        if (v < 0)
            return {};
        const int product = v * (i % 2 == 0 ? 1 : 2);
        sum += product / 36 + product % 36;
    }
    return QChar(kAlphabet[(36 - sum % 36) % 36]);
}

QString normalGstin(const QString &gstin)
{
    return gstin.trimmed().toUpper();
}

GstinCheck checkGstin(const QString &gstin, const QString &stateCode)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{2})[A-Z]{5}\\d{4}[A-Z][1-9A-Z]Z[0-9A-Z]$"));
    const QString g = normalGstin(gstin);
    const QRegularExpressionMatch m = shape.match(g);
    if (!m.hasMatch())
        return GstinCheck::Shape;
    if (!stateOf(m.captured(1)))
        return GstinCheck::UnknownState;
    if (checkCharacter(QStringView(g).left(14)) != g[14])
        return GstinCheck::CheckCharacter;
    if (!stateCode.isEmpty() && m.captured(1) != stateCode)
        return GstinCheck::OtherState;
    return GstinCheck::Valid;
}

QString gstinMessage(GstinCheck check)
{
    switch (check) {
    case GstinCheck::Valid:
        return {};
    case GstinCheck::Shape:
        return QStringLiteral("A GSTIN has 15 characters: state code, PAN, entity code, Z and a check character");
    case GstinCheck::UnknownState:
        return QStringLiteral("The GSTIN does not begin with a state code");
    case GstinCheck::CheckCharacter:
        return QStringLiteral("The GSTIN's last character does not match: check it for a typing mistake");
    case GstinCheck::OtherState:
        return QStringLiteral("The GSTIN belongs to another state than the one chosen");
    }
    return {};
}

bool isHsnCode(const QString &code)
{
    static const QRegularExpression digits(QStringLiteral("^(\\d{4}|\\d{6}|\\d{8})?$"));
    return digits.match(code).hasMatch();
}

Supply supplyBetween(const QString &shopState, const QString &placeOfSupply)
{
    return placeOfSupply.isEmpty() || placeOfSupply == shopState ? Supply::IntraState : Supply::InterState;
}

QString placeOfSupply(const QString &shopState, const QString &buyerGstin)
{
    const QString g = normalGstin(buyerGstin);
    return checkGstin(g) == GstinCheck::Valid ? g.left(2) : shopState;
}

QList<RateTotal> rateTotals(const QList<TaxableLine> &lines, Supply supply, qint64 bookedTaxPaise)
{
    // Figures come from outside (a backend's order): sums are worked out wide and kept at the
    // 64-bit edge, never wrapped.
    const auto clamp = [](__int128 v) {
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        return qint64(v > top ? top : v < -top ? -top : v);
    };
    QMap<qint64, RateTotal> byRate;
    for (const TaxableLine &line : lines) {
        RateTotal &t = byRate[rateKey(line.rate)];
        t.rate = double(rateKey(line.rate)) / 100;
        t.taxable = clamp(__int128(t.taxable) + line.taxablePaise);
    }
    // Taxable paise × rate in hundredths of a percent, over 10,000: exact in integers.
    struct Share {
        qint64 key;
        __int128 remainder; // what the floor left, in 1/10,000 of a paisa
    };
    QList<Share> shares;
    __int128 sum = 0;
    for (auto it = byRate.begin(); it != byRate.end(); ++it) {
        const __int128 exact = __int128(it->taxable) * it.key();
        const __int128 tax = exact >= 0 ? exact / 10000 : -((-exact + 9999) / 10000);
        it->tax = clamp(tax);
        shares.append({it.key(), exact - tax * 10000});
        sum += it->tax;
    }
    // Largest remainders first: each rate's tax stays its exact figure rounded one way or the
    // other, and the rates add up to what the bill booked. A paisa short goes to the largest
    // remainder, one over comes off the smallest; a difference of many paise goes round them
    // all in that order, each round at once.
    std::stable_sort(shares.begin(), shares.end(), [](const Share &a, const Share &b) { return a.remainder > b.remainder; });
    const __int128 missing = __int128(bookedTaxPaise) - sum;
    if (missing != 0 && !shares.isEmpty()) {
        const qsizetype n = shares.size();
        const __int128 size = missing > 0 ? missing : -missing;
        const __int128 each = size / n;
        const qsizetype extra = qsizetype(size % n);
        for (qsizetype i = 0; i < n; ++i) {
            // Over: the smallest remainders give up the odd paise, from the end of the list.
            const bool odd = missing > 0 ? i < extra : i >= n - extra;
            const __int128 step = each + (odd ? 1 : 0);
            RateTotal &t = byRate[shares[i].key];
            t.tax = clamp(missing > 0 ? __int128(t.tax) + step : __int128(t.tax) - step);
        }
    }

    QList<RateTotal> out;
    for (RateTotal t : std::as_const(byRate)) {
        if (supply == Supply::IntraState) {
            t.state = t.tax / 2;
            t.central = t.tax - t.state;
        } else {
            t.integrated = t.tax;
        }
        out.append(t);
    }
    return out;
}

QList<RateTotal> rateTotals(const QList<TaxableLine> &lines, Supply supply)
{
    QMap<qint64, qint64> taxable;
    for (const TaxableLine &line : lines)
        taxable[rateKey(line.rate)] += line.taxablePaise;
    // Rounded per rate; the booked form then gives each rate that rounded up its paisa (the
    // largest remainders are exactly those of a half or more).
    qint64 sum = 0;
    for (auto it = taxable.cbegin(); it != taxable.cend(); ++it) {
        const qint64 exact = it.value() * it.key();
        sum += exact >= 0 ? (exact + 5000) / 10000 : -((-exact + 5000) / 10000);
    }
    return rateTotals(lines, supply, sum);
}

namespace {
const char *const kOnes[] = {"",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
                             "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
                             "Fourteen", "Fifteen", "Sixteen",  "Seventeen", "Eighteen", "Nineteen"};
const char *const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// 0–99
QString belowHundred(int n)
{
    if (n < 20)
        return QLatin1String(kOnes[n]);
    QString out = QLatin1String(kTens[n / 10]);
    if (n % 10)
        out += QLatin1Char(' ') + QLatin1String(kOnes[n % 10]);
    return out;
}

// 0–999
QString belowThousand(int n)
{
    QStringList parts;
    if (n >= 100)
        parts << QLatin1String(kOnes[n / 100]) + QStringLiteral(" Hundred");
    if (n % 100)
        parts << belowHundred(n % 100);
    return parts.join(QLatin1Char(' '));
}

// A whole number in Indian numbering; crores above 99 are themselves written out.
QString wholeInWords(qint64 n)
{
    if (n == 0)
        return QStringLiteral("Zero");
    QStringList parts;
    const qint64 crores = n / 10000000;
    if (crores > 0)
        parts << wholeInWords(crores) + QStringLiteral(" Crore");
    n %= 10000000;
    if (const int lakhs = int(n / 100000); lakhs > 0)
        parts << belowHundred(lakhs) + QStringLiteral(" Lakh");
    n %= 100000;
    if (const int thousands = int(n / 1000); thousands > 0)
        parts << belowHundred(thousands) + QStringLiteral(" Thousand");
    n %= 1000;
    if (n > 0)
        parts << belowThousand(int(n));
    return parts.join(QLatin1Char(' '));
}
} // namespace

QString amountInWords(qint64 paise)
{
    const bool negative = paise < 0;
    const qint64 magnitude = negative ? -paise : paise;
    const qint64 rupees = magnitude / 100;
    const int rest = int(magnitude % 100);
    QString out = negative ? QStringLiteral("Minus Rupees ") : QStringLiteral("Rupees ");
    if (rupees > 0 || rest == 0)
        out += wholeInWords(rupees);
    if (rest > 0)
        out += (rupees > 0 ? QStringLiteral(" and ") : QString()) + belowHundred(rest) + QStringLiteral(" Paise");
    return out + QStringLiteral(" Only");
}

QString financialYear(QDate day)
{
    const int start = day.month() >= 4 ? day.year() : day.year() - 1;
    return QStringLiteral("%1-%2").arg(start).arg((start + 1) % 100, 2, 10, QLatin1Char('0'));
}

bool isDocumentNumber(const QString &number)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9/-]{1,16}$"));
    return allowed.match(number).hasMatch();
}

bool isTillCode(const QString &code)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]{1,2}$"));
    return allowed.match(code).hasMatch();
}

QString invoiceNumber(const QString &tillCode, QDate day, qint64 sequence)
{
    if (!isTillCode(tillCode) || sequence < 1 || !day.isValid())
        return {};
    const QString number = QStringLiteral("%1/%2/%3").arg(tillCode, financialYear(day)).arg(sequence, 5, 10, QLatin1Char('0'));
    return isDocumentNumber(number) ? number : QString();
}

QString creditNoteNumber(const QString &tillCode, QDate day, qint64 sequence)
{
    if (!isTillCode(tillCode) || sequence < 1 || !day.isValid())
        return {};
    const QString number = QStringLiteral("%1-CN/%2/%3").arg(tillCode, financialYear(day).mid(2)).arg(sequence, 4, 10, QLatin1Char('0'));
    return isDocumentNumber(number) ? number : QString();
}

} // namespace Gst
