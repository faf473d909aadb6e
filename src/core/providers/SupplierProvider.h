#pragma once
#include "services/ApiService.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <optional>

// The shop's suppliers. Listing swallows failures (the list becomes empty); create, update and
// delete raise them unchanged.
class SupplierProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QJsonArray suppliers READ suppliers NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
public:
    explicit SupplierProvider(ApiService &api, QObject *parent = nullptr);

    const QJsonArray &suppliers() const { return m_suppliers; }
    bool isLoading() const { return m_isLoading; }

    // GET /supplier?userId={userId}, or GET /supplier without an id.
    QCoro::Task<void> fetchSuppliers(std::optional<QString> userId = std::nullopt);
    // Fields in the order given (the list screen sends userId, company, name, phone, email).
    QCoro::Task<QJsonValue> createSupplier(OrderedJson fields);
    QCoro::Task<void> updateSupplier(QString id, OrderedJson fields);
    // Removes every listed supplier with that "_id" once the backend has deleted it.
    QCoro::Task<void> deleteSupplier(QString id);

    // Forgets the account's suppliers (at sign-out); a listing still on its way is dropped.
    void clear();

    // The bodies the supplier dialogs send.
    static OrderedJson createFields(const QString &userId, const QString &company, const QString &name,
                                    const QString &phone, const QString &email);
    static OrderedJson updateFields(const QString &company, const QString &name, const QString &phone,
                                    const QString &email);

signals:
    void changed();

private:
    ApiService &m_api;
    QJsonArray m_suppliers;
    bool m_isLoading = false;
    quint64 m_generation = 0;
};
