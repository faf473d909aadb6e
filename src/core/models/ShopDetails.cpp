#include "models/ShopDetails.h"
#include "models/JsonRead.h"

namespace {
QString textOf(const QJsonObject &user, const char *key)
{
    const QJsonValue v = user.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : JsonRead::textForm(v);
}
} // namespace

ShopDetails ShopDetails::of(const QJsonObject &user)
{
    using namespace ShopDetailsKey;
    return {.legalName = textOf(user, kLegalName),
            .address = textOf(user, kAddress),
            .state = textOf(user, kState),
            .gstin = textOf(user, kGstin),
            .upiId = textOf(user, kUpiId),
            .upiPayeeName = textOf(user, kUpiPayeeName)};
}

bool isUpiId(const QString &upiId)
{
    const qsizetype at = upiId.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == upiId.size() - 1 || upiId.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    for (const QChar c : upiId)
        if (c.isSpace())
            return false;
    return true;
}
