#include "models/ProductRecord.h"
#include "errors/AppException.h"
#include "format/Formatters.h"
#include "models/PosModels.h"


namespace {
QString textOrEmpty(const QJsonValue &v)
{
    if (v.isUndefined() || v.isNull())
        return {};
    return JsonRead::textForm(v);
}
} // namespace

namespace ProductRecord {

template <class Record>
QString id(const Record &product)
{
    return textOrEmpty(product.value(QLatin1String("_id")));
}

template <class Record>
QString name(const Record &product, const QString &fallback)
{
    const QJsonValue v = product.value(QLatin1String("name"));
    return v.isString() ? v.toString() : fallback;
}

template <class Record>
std::optional<QString> category(const Record &product)
{
    const QJsonValue v = product.value(QLatin1String("category"));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

template <class Record>
QString categoryOrUncategorized(const Record &product)
{
    return category(product).value_or(QStringLiteral("Uncategorized"));
}

template <class Record>
std::optional<QString> image(const Record &product)
{
    const QJsonValue v = product.value(QLatin1String("image"));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

template <class Record>
QString productCode(const Record &product)
{
    return textOrEmpty(product.value(QLatin1String("productCode")));
}

template <class Record>
QString sku(const Record &product)
{
    return textOrEmpty(product.value(QLatin1String("sku")));
}

template <class Record>
QString description(const Record &product)
{
    return textOrEmpty(product.value(QLatin1String("description")));
}

template <class Record>
QString saleUnit(const Record &product)
{
    return textOrEmpty(product.value(QLatin1String("sale_unit")));
}

template <class Record>
double price(const Record &product)
{
    return JsonRead::number(product.value(QLatin1String("price"))).value_or(0);
}

template <class Record>
double costPrice(const Record &product)
{
    return JsonRead::number(product.value(QLatin1String("costPrice"))).value_or(0);
}

template <class Record>
qint64 stock(const Record &product)
{
    return JsonRead::count(product.value(QLatin1String("stock"))).value_or(0);
}

template <class Record>
std::optional<double> taxRate(const Record &product)
{
    if (auto rate = JsonRead::number(product.value(QLatin1String("gstRate"))))
        return rate;
    return JsonRead::number(product.value(QLatin1String("taxRate")));
}

template <class Record>
std::optional<qint64> lowStockAlert(const Record &product)
{
    return JsonRead::count(product.value(QLatin1String("lowStockAlert")));
}

template <class Record>
bool trackStock(const Record &product)
{
    const QJsonValue v = product.value(QLatin1String("trackStock"));
    return v.isBool() ? v.toBool() : true;
}

template <class Record>
QString hsnCode(const Record &product)
{
    const QJsonValue v = product.value(QLatin1String("hsnCode"));
    if (v.isString())
        return v.toString().trimmed();
    const auto digits = JsonRead::integer(v, JsonRead::Fraction::Refuse);
    return digits && *digits >= 0 ? QString::number(*digits) : QString();
}

QString productCodeDigits(const QJsonValue &code)
{
    if (code.isUndefined() || code.isNull())
        return {};
    QString text = JsonRead::textForm(code).trimmed();
    if (text.toUpper().startsWith(QLatin1String("P-")))
        text.remove(0, 2);
    return text;
}

qint64 productCodeNumber(const QJsonValue &code)
{
    const QString rest = productCodeDigits(code);
    if (rest.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok, 10);
    return ok ? n : 0;
}

template <class Record>
QString nextProductCode(const QList<Record> &products)
{
    if (products.isEmpty())
        return QStringLiteral("1");
    qint64 highest = 0;
    for (const Record &p : products)
        highest = std::max(highest, productCodeNumber(p.value(QLatin1String("productCode"))));
    return QString::number(highest + 1);
}

// The readers exist for both forms of a record.
#define QUIVO_PRODUCT_READERS(Record)                                                              \
    template QString id(const Record &);                                                           \
    template QString name(const Record &, const QString &);                                        \
    template std::optional<QString> category(const Record &);                                      \
    template QString categoryOrUncategorized(const Record &);                                      \
    template std::optional<QString> image(const Record &);                                         \
    template QString productCode(const Record &);                                                  \
    template QString sku(const Record &);                                                          \
    template QString description(const Record &);                                                  \
    template QString saleUnit(const Record &);                                                     \
    template double price(const Record &);                                                         \
    template double costPrice(const Record &);                                                     \
    template qint64 stock(const Record &);                                                         \
    template std::optional<double> taxRate(const Record &);                                        \
    template std::optional<qint64> lowStockAlert(const Record &);                                  \
    template bool trackStock(const Record &);                                                      \
    template QString hsnCode(const Record &);                                                      \
    template QString nextProductCode(const QList<Record> &);
QUIVO_PRODUCT_READERS(QJsonObject)
QUIVO_PRODUCT_READERS(PackedRecord)
#undef QUIVO_PRODUCT_READERS

QString pictureAddress(const QString &serverUrl, const QString &path)
{
    return serverUrl + path;
}

} // namespace ProductRecord

namespace {
[[noreturn]] void invalid(const QString &what, const QString &key)
{
    throw PlainError(QStringLiteral("Invalid %1 record: `%2` is missing or has the wrong type").arg(what, key));
}

QString requiredText(const QJsonObject &o, const QString &key, const QString &what)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        invalid(what, key);
    return v.toString();
}

std::optional<QString> optionalText(const QJsonObject &o, const QString &key)
{
    bool ok = true;
    auto out = JsonRead::optionalText(o.value(key), &ok);
    if (!ok)
        invalid(QStringLiteral("product"), key);
    return out;
}

double requiredNumber(const QJsonObject &o, const QString &key)
{
    const auto n = JsonRead::number(o.value(key));
    if (!n)
        invalid(QStringLiteral("product"), key);
    return *n;
}

std::optional<QDateTime> optionalDate(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        invalid(QStringLiteral("product"), key);
    auto parsed = Formatters::parseIsoDateTime(v.toString());
    if (!parsed)
        invalid(QStringLiteral("product"), key);
    return parsed;
}

QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
} // namespace

Product Product::fromJson(const QJsonObject &o)
{
    const QString what = QStringLiteral("product");
    Product p;
    p.id = requiredText(o, QStringLiteral("_id"), what);
    p.user = requiredText(o, QStringLiteral("user"), what);
    p.name = requiredText(o, QStringLiteral("name"), what);
    p.description = optionalText(o, QStringLiteral("description"));
    p.price = requiredNumber(o, QStringLiteral("price"));
    p.costPrice = requiredNumber(o, QStringLiteral("costPrice"));
    p.gstRate = requiredNumber(o, QStringLiteral("gstRate"));
    const QJsonValue sku = o.value(QLatin1String("sku"));
    p.sku = sku.isUndefined() || sku.isNull() ? QString() : JsonRead::textForm(sku);
    const QJsonValue code = o.value(QLatin1String("productCode"));
    if (!code.isUndefined() && !code.isNull())
        p.productCode = JsonRead::textForm(code);
    const auto stock = JsonRead::count(o.value(QLatin1String("stock")));
    if (!stock)
        invalid(what, QStringLiteral("stock"));
    p.stock = *stock;
    p.image = optionalText(o, QStringLiteral("image"));
    p.category = optionalText(o, QStringLiteral("category"));
    p.saleUnit = optionalText(o, QStringLiteral("sale_unit"));
    p.createdAt = optionalDate(o, QStringLiteral("createdAt"));
    p.updatedAt = optionalDate(o, QStringLiteral("updatedAt"));
    return p;
}

OrderedJson Product::toJson() const
{
    const auto date = [](const std::optional<QDateTime> &d) {
        return d ? QJsonValue(Formatters::isoText(*d)) : QJsonValue(QJsonValue::Null);
    };
    OrderedJson out;
    out.add(QStringLiteral("_id"), id)
        .add(QStringLiteral("user"), user)
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("description"), orNull(description))
        .add(QStringLiteral("price"), price)
        .add(QStringLiteral("costPrice"), costPrice)
        .add(QStringLiteral("gstRate"), gstRate)
        .add(QStringLiteral("sku"), sku)
        .add(QStringLiteral("productCode"), orNull(productCode))
        .add(QStringLiteral("stock"), QJsonValue(stock))
        .add(QStringLiteral("image"), orNull(image))
        .add(QStringLiteral("category"), orNull(category))
        .add(QStringLiteral("sale_unit"), orNull(saleUnit))
        .add(QStringLiteral("createdAt"), date(createdAt))
        .add(QStringLiteral("updatedAt"), date(updatedAt));
    return out;
}

Category Category::fromJson(const QJsonObject &o)
{
    const QString what = QStringLiteral("category");
    requiredText(o, QStringLiteral("_id"), what);
    requiredText(o, QStringLiteral("slug"), what);
    return Category{requiredText(o, QStringLiteral("name"), what)};
}
