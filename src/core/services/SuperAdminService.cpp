#include "services/SuperAdminService.h"
#include "services/ReplyShape.h"
#include "errors/AppException.h"
#include "models/JsonRead.h"

#include <limits>

namespace {
int integerMember(const QJsonObject &object, const QString &key)
{
    const auto n = JsonRead::integerWithin(object.value(key), std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max(), JsonRead::Fraction::Refuse);
    if (!n)
        ReplyShape::unexpected();
    return int(*n);
}
}

QCoro::Task<QJsonObject> SuperAdminService::getDashboardStats()
{
    const QJsonValue answer = co_await m_api.get(QStringLiteral("/super-admin/stats"));
    co_return ReplyShape::object(answer);
}

QCoro::Task<AdminsPage> SuperAdminService::getAdminsList(int page)
{
    const QJsonValue answer =
        co_await m_api.get(QStringLiteral("/super-admin/admins?page=%1&limit=20").arg(page));
    if (!answer.isObject())
        ReplyShape::unexpected();
    const QJsonObject object = answer.toObject();
    if (!object.value(QLatin1String("users")).isArray())
        ReplyShape::unexpected();
    AdminsPage result;
    result.users = object.value(QLatin1String("users")).toArray();
    result.page = integerMember(object, QStringLiteral("page"));
    result.pages = integerMember(object, QStringLiteral("pages"));
    co_return result;
}
