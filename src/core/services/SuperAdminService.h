#pragma once
#include "services/ApiService.h"
#include <QJsonArray>
#include <QJsonObject>

// One page of the shop-owner directory.
struct AdminsPage {
    QJsonArray users;
    int page = 1;
    int pages = 1;
};

// The platform operator's two backend calls. Both raise failures (and wrongly shaped answers).
class SuperAdminService {
public:
    explicit SuperAdminService(ApiService &api) : m_api(api) {}
    QCoro::Task<QJsonObject> getDashboardStats();
    // GET /super-admin/admins?page={page}&limit=20
    QCoro::Task<AdminsPage> getAdminsList(int page);

private:
    ApiService &m_api;
};
