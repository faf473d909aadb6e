#include "labels/Ean13.h"

namespace Ean13 {

namespace {
bool asciiDigits(QStringView text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
} // namespace

int checkDigit(QStringView twelveDigits)
{
    if (!asciiDigits(twelveDigits, 12))
        return -1;
    int sum = 0;
    for (qsizetype i = 0; i < 12; ++i)
        sum += (twelveDigits[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

bool isValid(QStringView code)
{
    return asciiDigits(code, 13) && checkDigit(code.first(12)) == code[12].unicode() - u'0';
}

QString inStoreCode(qint64 serial)
{
    if (serial < 1 || serial > kMaxInStoreSerial)
        return {};
    QString code = kInStorePrefix.toString() + QStringLiteral("%1").arg(serial, 10, 10, QLatin1Char('0'));
    return code + QString::number(checkDigit(code));
}

qint64 inStoreSerial(QStringView code)
{
    if (!isValid(code) || !code.startsWith(kInStorePrefix))
        return 0;
    return code.sliced(2, 10).toLongLong();
}

QStringList newInStoreCodes(const QSet<QString> &taken, int count)
{
    qint64 highest = 0;
    for (const QString &sku : taken)
        highest = std::max(highest, inStoreSerial(sku));
    QStringList out;
    const auto collect = [&](qint64 from, qint64 to) {
        for (qint64 serial = from; serial <= to && out.size() < count; ++serial) {
            const QString code = inStoreCode(serial);
            if (!taken.contains(code))
                out.append(code);
        }
    };
    collect(highest + 1, kMaxInStoreSerial);
    // Only after ten billion serials: reuse what nobody holds.
    if (out.size() < count)
        collect(1, highest);
    return out;
}

} // namespace Ean13
