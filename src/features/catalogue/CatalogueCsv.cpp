/*
 * Writes the catalogue as CSV and sorts the lines of a CSV file for import. read() decodes and
 * splits the bytes into a Table that finds cells by column name, or sets its error. review() then
 * puts each line into one of three lists: already present, refused with reasons, or accepted with
 * its fields; it changes neither the catalogue nor the categories it is given. Lines are judged in
 * file order, because an accepted line claims its SKU, product code and any new category for the
 * lines after it.
 */
#include "CatalogueCsv.h"
#include "format/Csv.h"
#include "format/CsvReader.h"
#include "format/NumberText.h"
#include "models/ProductFields.h"
#include "models/JsonRead.h"
#include "models/ProductRecord.h"
#include <QRegularExpression>

namespace CatalogueCsv {

namespace {
// The exact texts stored as a product's unit; unitOf() maps the shorter forms to them.
const QString kPiece = QStringLiteral("Piece (pc)");
const QString kKilogram = QStringLiteral("Kilogram (kg)");

// Names and SKUs are compared as a person would read them.
QString looseKey(const QString &text)
{
    // Trims, collapses inner whitespace and folds case, so "AB  1 " and "ab 1" give the same key.
    return text.simplified().toCaseFolded();
}

// Plain decimal numbers only: "1,200", "₹50", "1e3" and "12 kg" are not prices.
std::optional<bool> flag(const QString &text)
{
    // Blank counts as true, so a file without the column imports its products as tracked. An
    // unknown word gives nullopt, which review() reports as a problem.
    const QString t = text.toLower();
    if (t.isEmpty() || t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

QString numberText(double value)
{
    return JsonRead::textForm(QJsonValue(value));
}

// A line's problems, in the editor's words.
struct Rules {
    QStringList reasons;
    // review() sets this once it has read the line's trackStock cell; checks made before that run
    // with true.
    bool tracked = true;
    void check(ProductFields::Field field, const QString &text)
    {
        const QString problem = ProductFields::problem(field, text, tracked);
        if (!problem.isEmpty())
            reasons << problem;
    }
};
} // namespace

QStringList columns()
{
    // exportBytes() lists its values by position in this same order, so a column added or moved
    // here must change there too.
    return {QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("productCode"),
            QStringLiteral("price"), QStringLiteral("costPrice"), QStringLiteral("sku"), QStringLiteral("stock"),
            QStringLiteral("category"), QStringLiteral("sale_unit"), QStringLiteral("gstRate"),
            QStringLiteral("lowStockAlert"), QStringLiteral("trackStock"), QStringLiteral("hsnCode")};
}

QByteArray exportBytes(const QList<QJsonObject> &products)
{
    Csv::Writer csv(columns());
    for (const QJsonObject &p : products) {
        // A product without an alert level is written as 10, the same value review() gives a blank
        // cell.
        const auto alert = ProductRecord::lowStockAlert(p);
        csv.add({ProductRecord::name(p, QString()), ProductRecord::description(p),
                 ProductRecord::productCodeDigits(p.value(QLatin1String("productCode"))),
                 Csv::amount(ProductRecord::price(p)), Csv::amount(ProductRecord::costPrice(p)), ProductRecord::sku(p),
                 QString::number(ProductRecord::stock(p)), ProductRecord::category(p).value_or(QString()),
                 ProductRecord::saleUnit(p), numberText(ProductRecord::taxRate(p).value_or(0)),
                 QString::number(alert.value_or(10)),
                 ProductRecord::trackStock(p) ? QStringLiteral("true") : QStringLiteral("false"),
                 ProductRecord::hsnCode(p)});
    }
    return csv.bytes();
}

// When error is set, the table has no lines.
Table read(const QByteArray &bytes)
{
    Table table;
    const auto text = Csv::decodeUtf8(bytes);
    if (!text) {
        table.error = QStringLiteral("The file is not UTF-8 text. Save it as \"CSV UTF-8\" and try again.");
        return table;
    }
    const QList<Csv::Record> records = Csv::parse(*text, Csv::detectSeparator(*text));
    qsizetype first = 0;
    // Blank records before the header are skipped, so the header is the first record with content.
    while (first < records.size() && records[first].isBlank())
        ++first;
    if (first == records.size()) {
        table.error = QStringLiteral("The file is empty");
        return table;
    }
    const QStringList header = records[first].fields;
    for (int i = 0; i < header.size(); ++i) {
        // Keys are trimmed and lower case, so "Price" and " price " name the same column. A
        // repeated heading keeps its first position, and columns without a heading are left out.
        const QString key = header[i].trimmed().toLower();
        if (!key.isEmpty() && !table.columnOf.contains(key))
            table.columnOf.insert(key, i);
    }
    if (!table.columnOf.contains(QStringLiteral("name"))) {
        table.error = QStringLiteral("The file has no \"name\" column: its first line must name the columns "
                                     "(name, price, sku, stock, category, …)");
        return table;
    }
    // first is a valid index by now, so this cannot go negative: 5 records with the header at
    // index 1 reserve room for 3.
    table.lines.reserve(records.size() - first - 1);
    // Blank records are dropped, but each line keeps the number its record carries, so later
    // reports do not shift.
    for (qsizetype i = first + 1; i < records.size(); ++i)
        if (!records[i].isBlank())
            table.lines.append({records[i].line, records[i].fields, records[i].unclosedQuote});
    return table;
}

QString unitOf(const QString &text)
{
    const QString t = text.simplified().toLower();
    if (t == QLatin1String("piece (pc)") || t == QLatin1String("piece") || t == QLatin1String("pc")
        || t == QLatin1String("pcs"))
        return kPiece;
    if (t == QLatin1String("kilogram (kg)") || t == QLatin1String("kilogram") || t == QLatin1String("kg"))
        return kKilogram;
    // Empty for anything else. A blank cell ends here too, so review() looks at the cell's text to
    // tell a missing unit from an unknown one.
    return {};
}

Review review(const Table &table, const QList<QJsonObject> &catalogue, const QList<QJsonObject> &categories)
{
    Review out;
    // Both indexes point into catalogue, so it must not change while this runs. When products
    // share a SKU or code, the first one is kept.
    QHash<QString, const QJsonObject *> bySku;
    QHash<qint64, const QJsonObject *> byCode;
    bySku.reserve(catalogue.size());
    byCode.reserve(catalogue.size());
    for (const QJsonObject &p : catalogue) {
        const QString sku = looseKey(ProductRecord::sku(p));
        // Products without a SKU stay out of the index, so a blank SKU cell matches nothing and
        // the product code decides.
        if (!sku.isEmpty() && !bySku.contains(sku))
            bySku.insert(sku, &p);
        const qint64 code = ProductRecord::productCodeNumber(p.value(QLatin1String("productCode")));
        if (code > 0 && !byCode.contains(code))
            byCode.insert(code, &p);
    }
    QHash<QString, QString> categoryNames; // loose name → the name products carry
    for (const QJsonObject &c : categories) {
        const QString name = c.value(QLatin1String("name")).toString().trimmed();
        if (!name.isEmpty() && !categoryNames.contains(looseKey(name)))
            categoryNames.insert(looseKey(name), name);
    }
    // Only accepted lines are entered here, so a refused line does not block a later one with the
    // same SKU or code.
    QHash<QString, int> skuLine;   // SKUs of accepted lines → their line
    QHash<qint64, int> codeLine;

    for (const Table::Line &line : table.lines) {
        const auto cell = [&](const char *column) {
            // The table's keys are lower case, hence toLower(). A missing column, or a line
            // shorter than the header, reads as blank.
            const int i = table.columnOf.value(QString::fromLatin1(column).toLower(), -1);
            // Without the quote an export puts before formula-like text.
            return i >= 0 && i < line.fields.size() ? Csv::unguarded(line.fields[i]).trimmed() : QString();
        };
        const QString name = cell("name");
        const QString sku = cell("sku");
        QString code = cell("productCode");
        // The prefix is optional and its case does not matter: "p-0012" becomes "0012", which
        // compares as 12.
        if (code.toUpper().startsWith(QLatin1String("P-")))
            code.remove(0, 2);
        // Twelve digits always fit a qint64, so the conversion below cannot overflow. A codeNumber
        // of 0 stands for no usable code and skips the product code lookups.
        static const QRegularExpression digits(QStringLiteral("^\\d{1,12}$"));
        const bool codeOk = code.isEmpty() || digits.match(code).hasMatch();
        const qint64 codeNumber = codeOk && !code.isEmpty() ? code.toLongLong() : 0;

        // Tested before matching, so such a record is refused even if its SKU and name fit a
        // product.
        if (line.unclosedQuote) {
            out.refused.append({line.line, name, QStringLiteral("A quote is not closed (the rest of the file is in this line)")});
            continue;
        }
        // Already there: the same product on SKU, else on product code.
        const QJsonObject *match = bySku.value(looseKey(sku));
        const bool onSku = match != nullptr;
        if (!match && codeNumber > 0)
            match = byCode.value(codeNumber);
        if (match) {
            const QString theirs = ProductRecord::name(*match, QString());
            // The same name means the product is already there; another name means a clash. With
            // "Tea" in the catalogue under SKU T1, a line "tea" with T1 is listed as already
            // present and "Coffee" with T1 is refused. Either way the line ends here, so an import
            // never carries changes to a matched product, such as a new price.
            if (looseKey(theirs) == looseKey(name)) {
                out.already.append({line.line, name, QStringLiteral("Already in the catalogue")});
            } else if (onSku) {
                out.refused.append({line.line, name, QStringLiteral("SKU %1 is already used by \"%2\"").arg(sku, theirs)});
            } else {
                out.refused.append({line.line, name,
                                    QStringLiteral("Product code P-%1 is already used by \"%2\"").arg(codeNumber).arg(theirs)});
            }
            continue;
        }

        using ProductFields::Field;
        // Problems are collected instead of stopping at the first, so one refusal lists them all.
        Rules rules;
        rules.check(Field::Name, name);
        if (!codeOk)
            rules.reasons << QStringLiteral("Product code must be a number");
        rules.check(Field::Price, cell("price"));
        rules.check(Field::CostPrice, cell("costPrice"));
        rules.check(Field::TaxRate, cell("gstRate"));
        const QString hsnCode = cell("hsnCode");
        rules.check(Field::HsnCode, hsnCode);
        // The fallbacks in these conversions reach a product only if the checks raised no problem;
        // otherwise the line is refused further down and the numbers go unused.
        const double price = NumberText::decimal(cell("price")).value_or(0);
        const double costPrice = NumberText::decimal(cell("costPrice")).value_or(0);
        const double gstRate = NumberText::decimal(cell("gstRate")).value_or(0);
        const QString unitText = cell("sale_unit");
        const QString unit = unitOf(unitText);
        if (unitText.isEmpty())
            rules.reasons << QStringLiteral("Unit type is required");
        else if (unit.isEmpty())
            rules.reasons << QStringLiteral("Unit type must be %1 or %2").arg(kPiece, kKilogram);
        rules.check(Field::Sku, sku);
        const auto track = flag(cell("trackStock"));
        if (!track)
            rules.reasons << QStringLiteral("Track stock must be true or false");
        const bool tracked = track.value_or(true);
        // Has to come before the next two checks, which pass this setting on to
        // ProductFields::problem().
        rules.tracked = tracked;
        rules.check(Field::Stock, cell("stock"));
        rules.check(Field::LowStockAlert, cell("lowStockAlert"));
        const qint64 stock = NumberText::integer(cell("stock")).value_or(0);
        const qint64 alert = NumberText::integer(cell("lowStockAlert")).value_or(10);
        const QString categoryText = cell("category");
        if (categoryText.isEmpty())
            rules.reasons << QStringLiteral("Category is required");
        // Duplicates are looked up only for a line that is otherwise fine. If both its SKU and its
        // code repeat earlier lines, only the SKU is reported.
        if (rules.reasons.isEmpty() && skuLine.contains(looseKey(sku)))
            rules.reasons << QStringLiteral("Duplicate SKU %1 (also on line %2)").arg(sku).arg(skuLine.value(looseKey(sku)));
        if (rules.reasons.isEmpty() && codeNumber > 0 && codeLine.contains(codeNumber))
            rules.reasons << QStringLiteral("Duplicate product code P-%1 (also on line %2)")
                                 .arg(codeNumber)
                                 .arg(codeLine.value(codeNumber));
        // Nothing has been claimed up to this point, so a refused line leaves no SKU, code or new
        // category behind.
        if (!rules.reasons.isEmpty()) {
            out.refused.append({line.line, name, rules.reasons.join(QStringLiteral("; "))});
            continue;
        }

        // The known spelling wins: with "Snacks" known, "snacks" is stored as "Snacks". An unknown
        // name is added to newCategories once, and later lines take over its spelling.
        QString category = categoryNames.value(looseKey(categoryText));
        if (category.isEmpty()) {
            category = categoryText;
            categoryNames.insert(looseKey(categoryText), categoryText);
            out.newCategories.append(categoryText);
        }
        skuLine.insert(looseKey(sku), line.line);
        if (codeNumber > 0)
            codeLine.insert(codeNumber, line.line);
        // The keys are the names from columns(). The product code goes in as text without its
        // prefix, keeping leading zeros; codeNumber serves only for comparing and messages.
        OrderedJson fields;
        fields.add(QStringLiteral("name"), name)
            .add(QStringLiteral("description"), cell("description"))
            .add(QStringLiteral("productCode"), code)
            .add(QStringLiteral("price"), price)
            .add(QStringLiteral("costPrice"), costPrice)
            .add(QStringLiteral("sku"), sku)
            .add(QStringLiteral("stock"), stock)
            .add(QStringLiteral("category"), category)
            .add(QStringLiteral("sale_unit"), unit)
            .add(QStringLiteral("gstRate"), gstRate)
            .add(QStringLiteral("lowStockAlert"), alert)
            .add(QStringLiteral("trackStock"), tracked);
        // Sent only with a code, as the editor does: a file without the column imports as before.
        if (!hsnCode.isEmpty())
            fields.add(QStringLiteral("hsnCode"), hsnCode);
        out.accepted.append({line.line, name, fields});
    }
    return out;
}

} // namespace CatalogueCsv
