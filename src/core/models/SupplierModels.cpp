/*
 * Reads supplier data from JSON in two ways. The SupplierRecord readers are lenient: they turn a
 * member into display text and put in a fallback when it is missing or null. Supplier::fromJson
 * checks the types of the name, phone and address it stores and raises ApiException on a mismatch,
 * and toJson writes those members back.
 */
#include "models/SupplierModels.h"
#include "errors/AppException.h"
#include "models/JsonRead.h"

#include <QJsonValue>

namespace {
bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

QString textOr(const QJsonObject &record, const QString &key, const QString &fallback)
{
    // An empty string is not absent, so it does not bring in the fallback. Present values are
    // converted by JsonRead::textForm, not checked for type.
    const QJsonValue v = record.value(key);
    if (absent(v))
        return fallback;
    return JsonRead::textForm(v);
}

[[noreturn]] void wrongType(const QString &key)
{
    throw ApiException(QStringLiteral("Invalid supplier data: \"%1\" has the wrong type").arg(key));
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (absent(v))
        return std::nullopt;
    if (!v.isString())
        wrongType(key);
    return v.toString();
}
}

namespace SupplierRecord {
QString id(const QJsonObject &record) { return textOr(record, QStringLiteral("_id"), {}); }

QString title(const QJsonObject &record) { return textOr(record, QStringLiteral("company"), QStringLiteral("Unknown")); }

QString avatarLetter(const QJsonObject &record)
{
    // Uses an empty fallback instead of the "Unknown" of title(), so a missing company gives "S"
    // and not "U"; "Acme" gives "A".
    const QString company = textOr(record, QStringLiteral("company"), {});
    return company.isEmpty() ? QStringLiteral("S") : company.left(1);
}

QString contactName(const QJsonObject &record) { return textOr(record, QStringLiteral("name"), QStringLiteral("N/A")); }
QString phone(const QJsonObject &record) { return textOr(record, QStringLiteral("phone"), QStringLiteral("N/A")); }
QString optionLabel(const QJsonObject &record) { return textOr(record, QStringLiteral("name"), QStringLiteral("Unknown")); }
QString field(const QJsonObject &record, const QString &key) { return textOr(record, key, {}); }
}

Supplier Supplier::fromJson(const QJsonObject &json)
{
    Supplier s;
    // A plain "s1" and an expanded {"_id": "s1"} both give the id "s1"; a missing or null
    // reference leaves it empty.
    const QJsonValue ref = json.value(QLatin1String("supplier_id"));
    if (ref.isString()) {
        s.id = ref.toString();
    } else if (ref.isObject()) {
        // The backend may expand the reference into the supplier record itself.
        const QJsonValue inner = ref.toObject().value(QLatin1String("_id"));
        if (!absent(inner) && !inner.isString())
            wrongType(QStringLiteral("supplier_id._id"));
        s.id = inner.toString();
    }
    const QJsonValue name = json.value(QLatin1String("name"));
    if (!absent(name) && !name.isString())
        wrongType(QStringLiteral("name"));
    // toString() on a missing or null value gives an empty string, so a supplier without a name is
    // accepted.
    s.name = name.toString();
    s.phone = optionalText(json, QStringLiteral("phone"));
    s.address = optionalText(json, QStringLiteral("address"));
    return s;
}

OrderedJson Supplier::toJson() const
{
    OrderedJson out;
    out.add(QStringLiteral("supplier_id"), id).add(QStringLiteral("name"), name);
    // An absent phone is left out while an empty one is written as "", which keeps the two apart
    // when fromJson reads the result.
    if (phone)
        out.add(QStringLiteral("phone"), *phone);
    if (address)
        out.add(QStringLiteral("address"), *address);
    return out;
}
