/*
 * Checks the account form fields one at a time and keeps no state, so a screen model can gather
 * the results of a whole form in one map and treat the empty ones as passed.
 */
#include "auth/AuthForms.h"

namespace AuthForms {
QString checkEmail(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter your email");
    // The "@" is the whole test: "a@" passes.
    if (!text.contains(QLatin1Char('@')))
        return QStringLiteral("Please enter a valid email");
    return {};
}

QString checkPassword(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Please enter your password") : QString();
}

QString checkNewPassword(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter your password");
    // Only a new password has a length rule: "abcde" fails here, while checkPassword() accepts it.
    if (text.size() < 6)
        return QStringLiteral("Password must be at least 6 characters");
    return {};
}

QString checkConfirmation(const QString &text, const QString &password)
{
    // Two empty texts match; checkNewPassword() reports the missing password.
    return text != password ? QStringLiteral("Passwords do not match") : QString();
}

QString checkName(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Please enter your name") : QString();
}

QString checkShopType(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Please select a shop type") : QString();
}

QStringList shopTypes()
{
    return {QStringLiteral("Grocery"), QStringLiteral("Electronics"), QStringLiteral("Fashion"),
            QStringLiteral("Restaurant"), QStringLiteral("Pharmacy"), QStringLiteral("Hardware"),
            QStringLiteral("Beauty"), QStringLiteral("Sports"), QStringLiteral("Automotive"),
            QStringLiteral("General Store")};
}
}
