#include "services/SuperAdminService.h"
#include "errors/AppException.h"

#include <cmath>

namespace {
[[noreturn]] void unexpected() { throw ApiException(QStringLiteral("Unexpected response from server")); }

int integerMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::trunc(d) || std::abs(d) > 2e9)
        unexpected();
    return int(d);
}
}

QCoro::Task<QJsonObject> SuperAdminService::getDashboardStats()
{
    const QJsonValue answer = co_await m_api.get(QStringLiteral("/super-admin/stats"));
    if (!answer.isObject())
        unexpected();
    co_return answer.toObject();
}

QCoro::Task<AdminsPage> SuperAdminService::getAdminsList(int page)
{
    const QJsonValue answer =
        co_await m_api.get(QStringLiteral("/super-admin/admins?page=%1&limit=20").arg(page));
    if (!answer.isObject())
        unexpected();
    const QJsonObject object = answer.toObject();
    if (!object.value(QLatin1String("users")).isArray())
        unexpected();
    AdminsPage result;
    result.users = object.value(QLatin1String("users")).toArray();
    result.page = integerMember(object, QStringLiteral("page"));
    result.pages = integerMember(object, QStringLiteral("pages"));
    co_return result;
}
