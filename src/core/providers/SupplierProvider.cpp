#include "providers/SupplierProvider.h"
#include "services/ApiPaths.h"
#include "services/ReplyShape.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"

#include <QPointer>
#include <QUrl>

SupplierProvider::SupplierProvider(ApiService &api, QObject *parent) : QObject(parent), m_api(api) {}

QCoro::Task<void> SupplierProvider::fetchSuppliers(std::optional<QString> userId)
{
    BusyGuard busy(this, m_isLoading, [this] { emit changed(); });
    const QString path = userId ? QStringLiteral("/supplier?userId=") + ApiPaths::segment(*userId) : QStringLiteral("/supplier");
    const QPointer<SupplierProvider> self(this);
    const quint64 generation = m_generation;
    QJsonArray suppliers;
    try {
        suppliers = ReplyShape::list(co_await m_api.get(path));
    } catch (const std::exception &) {
        // The screen shows its empty state instead of an error.
    }
    if (self && generation == m_generation)
        m_suppliers = suppliers;
}

void SupplierProvider::clear()
{
    ++m_generation;
    m_suppliers = QJsonArray();
    emit changed();
}

QCoro::Task<QJsonValue> SupplierProvider::createSupplier(OrderedJson fields)
{
    BusyGuard busy(this, m_isLoading, [this] { emit changed(); });
    co_return co_await m_api.post(QStringLiteral("/supplier"), fields);
}

QCoro::Task<void> SupplierProvider::updateSupplier(QString id, OrderedJson fields)
{
    BusyGuard busy(this, m_isLoading, [this] { emit changed(); });
    co_await m_api.put(QStringLiteral("/supplier/") + ApiPaths::segment(id), fields);
}

QCoro::Task<void> SupplierProvider::deleteSupplier(QString id)
{
    BusyGuard busy(this, m_isLoading, [this] { emit changed(); });
    co_await m_api.del(QStringLiteral("/supplier/") + ApiPaths::segment(id));
    QJsonArray kept;
    for (const QJsonValue &s : m_suppliers)
        if (s.toObject().value(QLatin1String("_id")) != QJsonValue(id))
            kept.append(s);
    m_suppliers = kept;
}

OrderedJson SupplierProvider::createFields(const QString &userId, const QString &company, const QString &name,
                                           const QString &phone, const QString &email)
{
    return OrderedJson()
        .add(QStringLiteral("userId"), userId)
        .add(QStringLiteral("company"), company)
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("phone"), phone)
        .add(QStringLiteral("email"), email);
}

OrderedJson SupplierProvider::updateFields(const QString &company, const QString &name, const QString &phone,
                                           const QString &email)
{
    return OrderedJson()
        .add(QStringLiteral("company"), company)
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("phone"), phone)
        .add(QStringLiteral("email"), email);
}
