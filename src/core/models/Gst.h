#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// Indian GST as a bill needs it: states and their codes, GSTINs, the split of a bill's tax by
// rate into central and state (or union territory, or integrated) tax, invoice numbers of a
// till's series, and amounts in words.
namespace Gst {

struct State {
    QString code; // two digits, as GSTINs and places of supply carry it: "29"
    QString name;
    // A union territory without a legislature charges UTGST where states charge SGST.
    bool unionTerritoryTax = false;
};
// Every code a registration can carry, in code order.
const QList<State> &states();
std::optional<State> stateOf(const QString &code);

enum class GstinCheck { Valid, Shape, UnknownState, CheckCharacter, OtherState };
// The 15th character of a GSTIN from its first 14 (upper case); a null QChar when one of
// them is not a digit or a capital letter.
QChar checkCharacter(QStringView first14);
// A GSTIN (any case; surrounding blanks ignored): two-digit state code, PAN (five letters,
// four digits, a letter), entity code, "Z", check character. With `stateCode`, its first two
// digits must be that state's.
GstinCheck checkGstin(const QString &gstin, const QString &stateCode = {});
// The editor's message for a check that failed; empty for a valid GSTIN.
QString gstinMessage(GstinCheck check);
// Upper case, without surrounding blanks.
QString normalGstin(const QString &gstin);

// An HSN or SAC code: 4, 6 or 8 digits; empty is allowed (the code is optional).
bool isHsnCode(const QString &code);

enum class Supply { IntraState, InterState };
// Same state (the shop's and the place of supply's): CGST and SGST/UTGST; else IGST.
Supply supplyBetween(const QString &shopState, const QString &placeOfSupply);
// Where the goods are supplied: the buyer's GSTIN state for a registered buyer, the shop's
// state otherwise.
QString placeOfSupply(const QString &shopState, const QString &buyerGstin);

struct TaxableLine {
    qint64 taxablePaise = 0; // quantity × unit price before tax
    double rate = 0;         // percent
};
// One rate of the bill's tax summary, in paise.
struct RateTotal {
    double rate = 0;
    qint64 taxable = 0;
    qint64 tax = 0;     // central + state, or integrated
    qint64 central = 0; // CGST
    qint64 state = 0;   // SGST or UTGST
    qint64 integrated = 0;
    bool operator==(const RateTotal &) const = default;
};
// The bill's tax by rate, rates in ascending order. Each rate's tax is its taxable value
// times the rate, rounded once; when the rounded rates do not add up to the tax the bill
// booked (it rounds the sum of all lines once), the paise between are given to the rates
// whose tax lost most to rounding, so that the summary always adds up to `bookedTaxPaise`.
// An intra-state bill splits each rate's tax in halves, the odd paisa to the central half.
QList<RateTotal> rateTotals(const QList<TaxableLine> &lines, Supply supply, qint64 bookedTaxPaise);
// The same without a booked figure (a partial return's credit note): each rate's tax is its
// exact figure rounded to the nearest paisa, a half paisa up.
QList<RateTotal> rateTotals(const QList<TaxableLine> &lines, Supply supply);

// "Rupees One Lakh Twenty Thousand Five Hundred and Fifty Paise Only": Indian numbering
// (thousand, lakh, crore); "Rupees Zero Only" for nothing.
QString amountInWords(qint64 paise);

// The financial year (April to March) a day belongs to: "2026-27".
QString financialYear(QDate day);
// A number of the till's series: "A/2026-27/00042". Empty when it would not be a valid
// document number (more than 16 characters, or characters other than letters, digits, - and /).
QString invoiceNumber(const QString &tillCode, QDate day, qint64 sequence);
// A number of the till's credit-note series: "A-CN/26-27/0007". The "-CN" keeps it apart from
// every invoice series (a till code has no "-"); the short year leaves four digits or more
// within the 16 characters for a two-character till code. Empty when it would not fit.
QString creditNoteNumber(const QString &tillCode, QDate day, qint64 sequence);
// At most 16 letters, digits, "-" or "/".
bool isDocumentNumber(const QString &number);
// A till code the owner may set: one or two letters or digits, so that its numbers keep five
// digits within the 16 characters GST allows ("AB/2026-27/00042").
bool isTillCode(const QString &code);

} // namespace Gst
