#pragma once
#include <QString>
#include <QStringList>

// The sign-in and registration field checks; an empty result means the value is acceptable.
namespace AuthForms {
QString checkEmail(const QString &text);
QString checkPassword(const QString &text);
QString checkNewPassword(const QString &text);
QString checkConfirmation(const QString &text, const QString &password);
QString checkName(const QString &text);
QString checkShopType(const QString &text);
QStringList shopTypes();
}
