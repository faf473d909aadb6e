#include "models/Gstr1.h"
#include "format/Amounts.h"
#include "format/Csv.h"
#include "format/Formatters.h"
#include "models/ProductRecord.h"
#include "models/SaleOrderRecord.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace Gstr1 {

// --- headers: the utility's section-wise CSV files, word for word ---

namespace Header {
QStringList b2b()
{
    return {"GSTIN/UIN of Recipient", "Receiver Name", "Invoice Number", "Invoice date", "Invoice Value",
            "Place Of Supply", "Reverse Charge", "Applicable % of Tax Rate", "Invoice Type", "E-Commerce GSTIN",
            "Rate", "Taxable Value", "Cess Amount"};
}
QStringList b2cl()
{
    return {"Invoice Number", "Invoice date", "Invoice Value", "Place Of Supply", "Applicable % of Tax Rate",
            "Rate", "Taxable Value", "Cess Amount", "E-Commerce GSTIN"};
}
QStringList b2cs()
{
    return {"Type", "Place Of Supply", "Rate", "Applicable % of Tax Rate", "Taxable Value", "Cess Amount",
            "E-Commerce GSTIN"};
}
QStringList cdnr()
{
    return {"GSTIN/UIN of Recipient", "Receiver Name", "Note Number", "Note Date", "Note Type", "Place Of Supply",
            "Reverse Charge", "Note Supply Type", "Note Value", "Applicable % of Tax Rate", "Rate", "Taxable Value",
            "Cess Amount"};
}
QStringList cdnur()
{
    return {"UR Type", "Note Number", "Note Date", "Note Type", "Place Of Supply", "Note Value",
            "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount"};
}
QStringList exemp()
{
    return {"Description", "Nil Rated Supplies", "Exempted(other than nil rated/non GST supply)", "Non-GST Supplies"};
}
QStringList hsn()
{
    return {"HSN", "Description", "UQC", "Total Quantity", "Total Value", "Rate", "Taxable Value",
            "Integrated Tax Amount", "Central Tax Amount", "State/UT Tax Amount", "Cess Amount"};
}
QStringList docs()
{
    return {"Nature of Document", "Sr. No. From", "Sr. No. To", "Total Number", "Cancelled"};
}
} // namespace Header

QTimeZone india()
{
    return QTimeZone(5 * 3600 + 30 * 60);
}

QDateTime monthStart(QDate day)
{
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0), india());
}

QDateTime monthEnd(QDate day)
{
    return monthStart(day).addMonths(1);
}

namespace {
std::optional<QDateTime> momentOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? Formatters::parseIsoDateTime(v.toString()) : std::nullopt;
}

QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().trimmed() : QString();
}
} // namespace

std::optional<QDateTime> saleMoment(const QJsonObject &order)
{
    if (const auto sold = momentOf(order, "soldAt"))
        return sold;
    return momentOf(order, "createdAt");
}

std::optional<QDateTime> returnMoment(const QJsonObject &order)
{
    if (const auto back = momentOf(order, "returnedAt"))
        return back;
    return momentOf(order, "updatedAt");
}

QString rupees(qint64 paise)
{
    const qint64 magnitude = paise < 0 ? -paise : paise;
    return QStringLiteral("%1%2.%3")
        .arg(paise < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

qint64 largeInvoicePaise(QDate invoiceDay)
{
    return invoiceDay < QDate(2024, 8, 1) ? 250000'00 : 100000'00;
}

namespace {
template <class Record> QHash<QString, Product> byId(const QList<Record> &records)
{
    QHash<QString, Product> out;
    for (const Record &p : records) {
        const QString id = ProductRecord::id(p);
        if (!id.isEmpty())
            out.insert(id, {ProductRecord::name(p, QString()), ProductRecord::taxRate(p), ProductRecord::hsnCode(p),
                            ProductRecord::saleUnit(p)});
    }
    return out;
}
} // namespace

QHash<QString, Product> productsById(const QList<QJsonObject> &records) { return byId(records); }
QHash<QString, Product> productsById(const QList<PackedRecord> &records) { return byId(records); }

QString unitCode(const QString &saleUnit, const QString &hsnCode)
{
    if (hsnCode.startsWith(QLatin1String("99")))
        return QStringLiteral("NA");
    const QString unit = saleUnit.toLower();
    if (unit.startsWith(QLatin1String("kilogram")) || unit.contains(QLatin1String("(kg)")))
        return QStringLiteral("KGS-KILOGRAMS");
    if (unit.startsWith(QLatin1String("piece")) || unit.contains(QLatin1String("(pc)")))
        return QStringLiteral("PCS-PIECES");
    return QStringLiteral("NOS-NUMBERS");
}

namespace {

// Rates in hundredths of a percent, as the tax summary keys them.
qint64 rateKey(double rate) { return qint64(std::llround(rate * 100)); }
QString rateText(qint64 key) { return Amounts::quantityText(double(key) / 100); }

// The rates the portal takes; a rate worked out from a bill is put on the nearest.
const QList<double> kSlabs = {0, 0.1, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, 18, 28, 40};

double nearestSlab(double rate)
{
    return *std::min_element(kSlabs.cbegin(), kSlabs.cend(),
                             [rate](double a, double b) { return std::fabs(a - rate) < std::fabs(b - rate); });
}

QString dayText(QDate day)
{
    return QLocale::c().toString(day, QStringLiteral("dd-MMM-yyyy"));
}

QDate indianDay(const QDateTime &moment)
{
    return moment.toTimeZone(india()).date();
}

QString placeText(const QString &code)
{
    const auto state = Gst::stateOf(code);
    return state ? code + QLatin1Char('-') + state->name : code;
}

// Only what the utility's pattern for the column allows, and nothing a spreadsheet would run
// as a formula at the start (the name is for the filer's eyes; the portal is not sent it).
QString portalText(const QString &text, const QRegularExpression &drop, int maxLength)
{
    QString out = QString(text).remove(drop).simplified();
    while (!out.isEmpty() && !out.front().isLetterOrNumber())
        out.remove(0, 1);
    return out.left(maxLength).trimmed();
}

QString receiverName(const QString &name)
{
    static const QRegularExpression drop(QStringLiteral("[^a-zA-Z0-9_&'\\-./,()?@!#%$~*;+= ]"));
    return portalText(name, drop, 99);
}

QString hsnDescription(const QString &name)
{
    static const QRegularExpression drop(QStringLiteral("[^ A-Za-z0-9_@./&-]"));
    return portalText(name, drop, 30);
}

struct Line {
    QString hsn;
    QString uqc;
    QString description;
    qint64 qty = 0;
    qint64 taxable = 0;
    qint64 rate = 0; // key
};

// One sale as the return sees it.
struct Sale {
    QString ref; // invoice number, else the short order number
    QString invoiceNo;
    QString creditNoteNo;
    std::optional<QDateTime> soldAt;
    std::optional<QDateTime> returnedAt;
    bool returned = false;
    bool registered = false;
    QString gstin;
    QString receiver;
    QString pos;
    Gst::Supply supply = Gst::Supply::IntraState;
    qint64 total = 0;
    QList<Line> lines;
    QList<Gst::RateTotal> rates;
    bool large = false;
};

Buyer buyerOf(const QJsonObject &order, const Input &in)
{
    const QJsonObject info = SaleOrderRecord::customerInfo(order);
    Buyer b{SaleOrderRecord::customerName(order, QString()), Gst::normalGstin(textOf(info, "gstin"))};
    const QString customer = textOf(order, "customer");
    if (const auto c = in.customers.constFind(customer); c != in.customers.cend()) {
        if (b.gstin.isEmpty())
            b.gstin = Gst::normalGstin(c->gstin);
        if (!c->name.trimmed().isEmpty())
            b.name = c->name;
    }
    if (Gst::checkGstin(b.gstin) != Gst::GstinCheck::Valid)
        b.gstin.clear();
    return b;
}

Sale saleOf(const QJsonObject &order, const Input &in, QStringList &warnings)
{
    Sale s;
    s.invoiceNo = textOf(order, "invoiceNo");
    s.creditNoteNo = textOf(order, "creditNoteNo");
    s.ref = s.invoiceNo.isEmpty() ? QStringLiteral("Sale ") + Formatters::shortOrderNumber(SaleOrderRecord::id(order))
                                  : QStringLiteral("Invoice ") + s.invoiceNo;
    s.soldAt = saleMoment(order);
    s.returned = SaleOrderRecord::status(order).compare(QLatin1String("returned"), Qt::CaseInsensitive) == 0;
    if (s.returned)
        s.returnedAt = returnMoment(order);
    const Buyer buyer = buyerOf(order, in);
    s.registered = !buyer.gstin.isEmpty();
    s.gstin = buyer.gstin;
    s.receiver = receiverName(buyer.name);

    // Lines the backend kept no rate or HSN code for take the catalogue's, as it is now.
    const QJsonArray items = order.value(QLatin1String("orderItems")).toArray();
    QHash<QString, TaxInvoice::SoldAs> soldAs;
    QStringList fromCatalogue;
    for (const QJsonValue &v : items) {
        const QJsonObject item = v.toObject();
        const QJsonValue hsn = item.value(QLatin1String("hsnCode"));
        if (item.value(QLatin1String("gstRate")).isDouble() && !hsn.isUndefined() && !hsn.isNull())
            continue;
        const QString pid = textOf(item, "product");
        const auto p = in.products.constFind(pid);
        if (p == in.products.cend() || !p->gstRate)
            continue;
        soldAs.insert(pid, {*p->gstRate, p->hsnCode});
        fromCatalogue << SaleOrderRecord::itemName(item);
    }
    const std::optional<TaxInvoice> inv = TaxInvoice::of(order, in.seller, {buyer.gstin, {}}, soldAs);
    if (!inv)
        return s;
    if (!fromCatalogue.isEmpty())
        warnings << QStringLiteral("%1: rate or HSN code of %2 taken from the catalogue as it is now (the backend kept none with the sale)")
                        .arg(s.ref, fromCatalogue.join(QStringLiteral(", ")));

    // A product gone from the catalogue: the rate the bill's remaining tax implies.
    double knownTax = 0;
    qint64 unknownTaxable = 0;
    QStringList unknown;
    for (const TaxInvoice::Line &l : inv->lines) {
        if (l.rateKnown)
            knownTax += double(l.taxablePaise) * l.gstRate / 100;
        else {
            unknownTaxable += l.taxablePaise;
            unknown << l.name;
        }
    }
    double implied = 0;
    if (!unknown.isEmpty()) {
        implied = unknownTaxable > 0 ? nearestSlab((double(inv->taxPaise) - knownTax) * 100 / double(unknownTaxable)) : 0;
        warnings << QStringLiteral("%1: no rate with the sale nor in the catalogue for %2; taken as %3% from the bill's tax")
                        .arg(s.ref, unknown.join(QStringLiteral(", ")), Amounts::quantityText(implied));
    }

    s.pos = textOf(order, "placeOfSupply");
    if (!Gst::stateOf(s.pos))
        s.pos = Gst::placeOfSupply(in.seller.state, buyer.gstin);
    s.supply = Gst::supplyBetween(in.seller.state, s.pos);
    s.total = inv->totalPaise;

    QList<Gst::TaxableLine> taxable;
    QStringList noHsn;
    for (qsizetype i = 0; i < inv->lines.size(); ++i) {
        const TaxInvoice::Line &l = inv->lines[i];
        const QJsonObject item = items.at(i).toObject();
        const auto p = in.products.constFind(textOf(item, "product"));
        const double rate = l.rateKnown ? l.gstRate : implied;
        Line line;
        line.hsn = l.hsnCode;
        line.uqc = unitCode(p != in.products.cend() ? p->saleUnit : QString(), l.hsnCode);
        line.description = hsnDescription(l.name);
        line.qty = l.qty;
        line.taxable = l.taxablePaise;
        line.rate = rateKey(rate);
        s.lines.append(line);
        taxable.append({l.taxablePaise, rate});
        if (l.hsnCode.isEmpty())
            noHsn << l.name;
    }
    if (!noHsn.isEmpty())
        warnings << QStringLiteral("%1: no HSN code for %2 (its HSN summary row has none)")
                        .arg(s.ref, noHsn.join(QStringLiteral(", ")));
    s.rates = Gst::rateTotals(taxable, s.supply, inv->taxPaise);
    if (s.soldAt)
        s.large = !s.registered && s.supply == Gst::Supply::InterState && s.total > largeInvoicePaise(indianDay(*s.soldAt));
    return s;
}

// --- the HSN summary ---

struct HsnKey {
    QString hsn;
    qint64 rate;
    QString uqc;
    bool operator<(const HsnKey &o) const
    {
        return std::tie(hsn, rate, uqc) < std::tie(o.hsn, o.rate, o.uqc);
    }
};
struct HsnRow {
    QString description;
    qint64 qty = 0, value = 0, taxable = 0, integrated = 0, central = 0, state = 0;
};
using HsnTable = QMap<HsnKey, HsnRow>;

// Shares `total` among parts in proportion to their weights, the paise that flooring leaves
// going to the largest remainders: the shares always add up to the total.
QList<qint64> shares(qint64 total, const QList<qint64> &weights)
{
    QList<qint64> out(weights.size(), 0);
    const qint64 sum = std::accumulate(weights.cbegin(), weights.cend(), qint64(0));
    if (weights.isEmpty())
        return out;
    if (sum == 0) {
        out[0] = total;
        return out;
    }
    const qint64 sign = total < 0 ? -1 : 1;
    const qint64 magnitude = total * sign;
    QList<std::pair<qint64, qsizetype>> remainders;
    qint64 given = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        // Paise times paise stays far below 2^63 for any bill this till books.
        const qint64 exact = magnitude * weights[i];
        out[i] = exact / sum;
        given += out[i];
        remainders.append({exact % sum, i});
    }
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype k = 0; given < magnitude; k = (k + 1) % remainders.size(), ++given)
        ++out[remainders[k].second];
    for (qint64 &v : out)
        v *= sign;
    return out;
}

// One invoice (sign 1) or credit note (sign -1) into the summary: each rate's tax as the bill
// split it, shared among the rate's HSN codes by their taxable value.
void addToHsn(HsnTable &table, const Sale &s, int sign)
{
    for (const Gst::RateTotal &r : s.rates) {
        const qint64 key = rateKey(r.rate);
        QMap<HsnKey, HsnRow> groups;
        for (const Line &l : s.lines) {
            if (l.rate != key)
                continue;
            HsnRow &g = groups[{l.hsn, key, l.uqc}];
            if (g.description.isEmpty())
                g.description = l.description;
            g.qty += l.qty;
            g.taxable += l.taxable;
        }
        QList<qint64> weights;
        for (const HsnRow &g : std::as_const(groups))
            weights << g.taxable;
        const QList<qint64> igst = shares(r.integrated, weights);
        const QList<qint64> cgst = shares(r.central, weights);
        const QList<qint64> sgst = shares(r.state, weights);
        qsizetype i = 0;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it, ++i) {
            HsnRow &row = table[it.key()];
            if (row.description.isEmpty())
                row.description = it->description;
            row.qty += sign * it->qty;
            row.taxable += sign * it->taxable;
            row.integrated += sign * igst[i];
            row.central += sign * cgst[i];
            row.state += sign * sgst[i];
            row.value += sign * (it->taxable + igst[i] + cgst[i] + sgst[i]);
        }
    }
}

// --- documents issued ---

struct Series {
    QString nature;
    QString prefix;
    QMap<qint64, QString> numbers; // sequence → number as issued
};

void addToSeries(QMap<std::pair<int, QString>, Series> &all, int order, const QString &nature, const QString &number)
{
    static const QRegularExpression tail(QStringLiteral("^(.*?)(\\d+)$"));
    const QRegularExpressionMatch m = tail.match(number);
    const QString prefix = m.hasMatch() ? m.captured(1) : number;
    Series &s = all[{order, prefix.toUpper()}];
    s.nature = nature;
    s.prefix = prefix;
    s.numbers.insert(m.hasMatch() ? m.captured(2).toLongLong() : -1, number);
}

QByteArray csv(const QStringList &header, const QList<QStringList> &rows)
{
    // No byte-order mark: the utility matches the first header by its text.
    QByteArray out = Csv::line(header);
    for (const QStringList &r : rows)
        out += Csv::line(r);
    return out;
}

bool inMonth(const std::optional<QDateTime> &moment, const QDateTime &from, const QDateTime &to)
{
    return moment && *moment >= from && *moment < to;
}

} // namespace

Result build(const Input &in)
{
    Result out;
    const QDateTime from = monthStart(in.month);
    const QDateTime to = monthEnd(in.month);
    if (!in.seller.registered()) {
        out.warnings << QStringLiteral("The shop has no GSTIN: GSTR-1 is filed by a registered shop");
        return out;
    }
    QList<QStringList> b2b, b2cl, cdnr, cdnur;
    QMap<std::pair<QString, qint64>, qint64> b2cs; // (place, rate) → taxable
    // Nil-rated supplies by (inter-state, registered).
    QMap<std::pair<bool, bool>, qint64> nil;
    HsnTable hsnB2b, hsnB2c;
    QMap<std::pair<int, QString>, Series> series;
    struct Sorted {
        QDateTime at;
        QString number;
        QList<QStringList> rows;
    };
    QList<Sorted> b2bDocs, b2clDocs, cdnrDocs, cdnurDocs;

    QSet<QString> seen;
    for (const QJsonValue &v : in.orders) {
        const QJsonObject order = v.toObject();
        const QString id = SaleOrderRecord::id(order);
        if (!id.isEmpty() && seen.contains(id))
            continue;
        seen.insert(id);
        const QString status = SaleOrderRecord::status(order).toLower();
        if (status != QLatin1String("completed") && status != QLatin1String("returned"))
            continue;
        const bool sold = inMonth(saleMoment(order), from, to);
        const bool back = status == QLatin1String("returned") && inMonth(returnMoment(order), from, to);
        if (!sold && !back)
            continue;
        QStringList saleWarnings;
        const Sale s = saleOf(order, in, saleWarnings);
        out.warnings << saleWarnings;

        const auto rowsFor = [&](const auto &make) {
            QList<QStringList> rows;
            for (const Gst::RateTotal &r : s.rates)
                if (rateKey(r.rate) != 0)
                    rows << make(r);
            return rows;
        };
        const auto addNil = [&](int sign) {
            for (const Gst::RateTotal &r : s.rates)
                if (rateKey(r.rate) == 0)
                    nil[{s.supply == Gst::Supply::InterState, s.registered}] += sign * r.taxable;
        };

        if (sold) {
            ++out.invoices;
            const QString day = dayText(indianDay(*s.soldAt));
            if (!s.invoiceNo.isEmpty())
                addToSeries(series, 0, QStringLiteral("Invoices for outward supply"), s.invoiceNo);
            if ((s.registered || s.large) && s.invoiceNo.isEmpty())
                out.warnings << QStringLiteral("%1 (%2): a %3 sale without an invoice number is left out of %4; add it by hand")
                                    .arg(s.ref, day, s.registered ? QStringLiteral("B2B") : QStringLiteral("B2C (Large)"),
                                         s.registered ? QStringLiteral("b2b,sez,de.csv") : QStringLiteral("b2cl.csv"));
            else if (s.registered)
                b2bDocs << Sorted{*s.soldAt, s.invoiceNo, rowsFor([&](const Gst::RateTotal &r) {
                    return QStringList{s.gstin, s.receiver, s.invoiceNo, day, rupees(s.total), placeText(s.pos),
                                       QStringLiteral("N"), {}, QStringLiteral("Regular B2B"), {},
                                       rateText(rateKey(r.rate)), rupees(r.taxable), {}};
                })};
            else if (s.large)
                b2clDocs << Sorted{*s.soldAt, s.invoiceNo, rowsFor([&](const Gst::RateTotal &r) {
                    return QStringList{s.invoiceNo, day, rupees(s.total), placeText(s.pos), {},
                                       rateText(rateKey(r.rate)), rupees(r.taxable), {}, {}};
                })};
            else
                for (const Gst::RateTotal &r : s.rates)
                    if (rateKey(r.rate) != 0)
                        b2cs[{s.pos, rateKey(r.rate)}] += r.taxable;
            addNil(1);
            addToHsn(s.registered ? hsnB2b : hsnB2c, s, 1);
        }
        if (back) {
            ++out.creditNotes;
            const QString day = dayText(indianDay(*s.returnedAt));
            if (!s.creditNoteNo.isEmpty())
                addToSeries(series, 1, QStringLiteral("Credit Note"), s.creditNoteNo);
            if ((s.registered || s.large) && s.creditNoteNo.isEmpty())
                out.warnings << QStringLiteral("%1, returned %2: the return has no credit-note number and is left out of %3; add it by hand")
                                    .arg(s.ref, day, s.registered ? QStringLiteral("cdnr.csv") : QStringLiteral("cdnur.csv"));
            else if (s.registered)
                cdnrDocs << Sorted{*s.returnedAt, s.creditNoteNo, rowsFor([&](const Gst::RateTotal &r) {
                    return QStringList{s.gstin, s.receiver, s.creditNoteNo, day, QStringLiteral("C"), placeText(s.pos),
                                       QStringLiteral("N"), QStringLiteral("Regular B2B"), rupees(s.total), {},
                                       rateText(rateKey(r.rate)), rupees(r.taxable), {}};
                })};
            else if (s.large)
                cdnurDocs << Sorted{*s.returnedAt, s.creditNoteNo, rowsFor([&](const Gst::RateTotal &r) {
                    return QStringList{QStringLiteral("B2CL"), s.creditNoteNo, day, QStringLiteral("C"), placeText(s.pos),
                                       rupees(s.total), {}, rateText(rateKey(r.rate)), rupees(r.taxable), {}};
                })};
            else // a small consumer sale's return comes off the month's B2C (Small) totals
                for (const Gst::RateTotal &r : s.rates)
                    if (rateKey(r.rate) != 0)
                        b2cs[{s.pos, rateKey(r.rate)}] -= r.taxable;
            addNil(-1);
            addToHsn(s.registered ? hsnB2b : hsnB2c, s, -1);
        }
    }

    const auto flatten = [](QList<Sorted> docs) {
        std::stable_sort(docs.begin(), docs.end(), [](const Sorted &a, const Sorted &b) {
            return std::tie(a.at, a.number) < std::tie(b.at, b.number);
        });
        QList<QStringList> rows;
        for (const Sorted &d : docs)
            rows << d.rows;
        return rows;
    };
    b2b = flatten(b2bDocs);
    b2cl = flatten(b2clDocs);
    cdnr = flatten(cdnrDocs);
    cdnur = flatten(cdnurDocs);

    QList<QStringList> b2csRows;
    for (auto it = b2cs.cbegin(); it != b2cs.cend(); ++it)
        if (it.value() != 0)
            b2csRows << QStringList{QStringLiteral("OE"), placeText(it.key().first), rateText(it.key().second), {},
                                    rupees(it.value()), {}, {}};

    QList<QStringList> nilRows;
    const std::pair<std::pair<bool, bool>, const char *> kinds[] = {
        {{true, true}, "Inter-State supplies to registered persons"},
        {{false, true}, "Intra-State supplies to registered persons"},
        {{true, false}, "Inter-State supplies to unregistered persons"},
        {{false, false}, "Intra-State supplies to unregistered persons"}};
    for (const auto &[key, label] : kinds)
        if (const qint64 amount = nil.value(key); amount != 0)
            nilRows << QStringList{QString::fromLatin1(label), rupees(amount), {}, {}};

    const auto hsnRows = [](const HsnTable &t) {
        QList<QStringList> rows;
        for (auto it = t.cbegin(); it != t.cend(); ++it) {
            const HsnRow &r = it.value();
            if (r.qty == 0 && r.taxable == 0 && r.value == 0)
                continue;
            rows << QStringList{it.key().hsn, r.description, it.key().uqc, QString::number(r.qty), rupees(r.value),
                                rateText(it.key().rate), rupees(r.taxable), rupees(r.integrated), rupees(r.central),
                                rupees(r.state), {}};
        }
        return rows;
    };

    // Numbers missing between a series' first and last are reported as cancelled: the till
    // took them (a sale that was not booked, a number the backend refused) and no document
    // carries them.
    QList<QStringList> docRows;
    for (const Series &s : std::as_const(series)) {
        if (s.numbers.contains(-1)) {
            docRows << QStringList{s.nature, s.numbers.value(-1), s.numbers.value(-1), QStringLiteral("1"), QStringLiteral("0")};
            continue;
        }
        const qint64 first = s.numbers.firstKey();
        const qint64 last = s.numbers.lastKey();
        const qint64 total = last - first + 1;
        docRows << QStringList{s.nature, s.numbers.first(), s.numbers.last(), QString::number(total),
                               QString::number(total - s.numbers.size())};
    }

    const auto add = [&out](const char *name, const QStringList &header, const QList<QStringList> &rows) {
        if (!rows.isEmpty())
            out.files.append({QString::fromLatin1(name), csv(header, rows), int(rows.size())});
    };
    add("b2b,sez,de.csv", Header::b2b(), b2b);
    add("b2cl.csv", Header::b2cl(), b2cl);
    add("b2cs.csv", Header::b2cs(), b2csRows);
    add("cdnr.csv", Header::cdnr(), cdnr);
    add("cdnur.csv", Header::cdnur(), cdnur);
    add("exemp.csv", Header::exemp(), nilRows);
    // Table 12 has had its B2B and B2C tabs since the May 2025 period; an earlier month is one
    // summary.
    if (from.date() < QDate(2025, 5, 1)) {
        for (auto it = hsnB2c.cbegin(); it != hsnB2c.cend(); ++it) {
            HsnRow &row = hsnB2b[it.key()];
            if (row.description.isEmpty())
                row.description = it->description;
            row.qty += it->qty;
            row.value += it->value;
            row.taxable += it->taxable;
            row.integrated += it->integrated;
            row.central += it->central;
            row.state += it->state;
        }
        add("hsn.csv", Header::hsn(), hsnRows(hsnB2b));
    } else {
        add("hsn(b2b).csv", Header::hsn(), hsnRows(hsnB2b));
        add("hsn(b2c).csv", Header::hsn(), hsnRows(hsnB2c));
    }
    add("docs.csv", Header::docs(), docRows);

    QStringList notes;
    notes << QStringLiteral("GSTR-1 for %1, GSTIN %2")
                 .arg(QLocale::c().toString(from.date(), QStringLiteral("MMMM yyyy")), in.seller.gstin);
    notes << QStringLiteral("Sales in the month: %1; returns in the month: %2").arg(out.invoices).arg(out.creditNotes);
    notes << QString();
    notes << QStringLiteral("Files (import each in the GST offline utility under its section):");
    for (const File &f : std::as_const(out.files))
        notes << QStringLiteral("  %1, rows: %2").arg(f.name).arg(f.rows);
    if (out.files.isEmpty())
        notes << QStringLiteral("  none: nothing to report for the month");
    if (!out.warnings.isEmpty()) {
        notes << QString() << QStringLiteral("Check before filing:");
        for (const QString &w : std::as_const(out.warnings))
            notes << QStringLiteral("  - ") + w;
    }
    out.notes = (notes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    return out;
}

} // namespace Gstr1
