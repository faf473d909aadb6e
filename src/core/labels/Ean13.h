#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// EAN-13 numbers: the check digit, and the shop's own in-store numbers for products that came
// without a barcode.
namespace Ean13 {

// The check digit of 12 ASCII digits (weights 1 and 3 from the left); -1 for anything else.
int checkDigit(QStringView twelveDigits);
// Exactly 13 ASCII digits whose last is their check digit.
bool isValid(QStringView code);

// In-store numbers use the GS1 prefix 20 (restricted circulation: never issued to a brand, so
// they cannot clash with a bought-in product's barcode), then a 10-digit serial and the check
// digit. Scale labels that embed a weight or price use other 2x prefixes, so they stay clear.
inline constexpr QStringView kInStorePrefix = u"20";
inline constexpr qint64 kMaxInStoreSerial = 9'999'999'999;
// The code for a serial (1 … kMaxInStoreSerial); empty outside that range.
QString inStoreCode(qint64 serial);
// The serial of an in-store code; 0 when the text is not one.
qint64 inStoreSerial(QStringView code);
// `count` new in-store codes, none of them among `taken` (the catalogue's SKUs): serials go on
// after the highest in-store code in use, and look for gaps from the start once they run out.
// Fewer than `count` only when every serial is taken.
QStringList newInStoreCodes(const QSet<QString> &taken, int count);

} // namespace Ean13
