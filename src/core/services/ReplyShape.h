#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// Checks that a decoded answer has the shape an operation expects; anything else is the one
// failure "Unexpected response from server" (an ApiException).
namespace ReplyShape {
[[noreturn]] void unexpected();
QJsonObject object(const QJsonValue &answer);
QJsonArray list(const QJsonValue &answer);
// An object, or an empty object for null (answers that may carry nothing).
QJsonObject objectOrNull(const QJsonValue &answer);
}
