#include "services/ReplyShape.h"
#include "errors/AppException.h"

namespace ReplyShape {
void unexpected() { throw ApiException(QStringLiteral("Unexpected response from server")); }

QJsonObject object(const QJsonValue &answer)
{
    if (!answer.isObject())
        unexpected();
    return answer.toObject();
}

QJsonArray list(const QJsonValue &answer)
{
    if (!answer.isArray())
        unexpected();
    return answer.toArray();
}

QJsonObject objectOrNull(const QJsonValue &answer)
{
    if (!answer.isObject() && !answer.isNull())
        unexpected();
    return answer.toObject();
}
}
