#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "models/Gstr1.h"
#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QStringListModel>

class AuthProvider;
class OrderProvider;
class ProductProvider;

// "GSTR-1 files" of the orders register: a month (last month at first) and the files the GST
// portal's offline utility imports, written into a folder of their own in Documents. Every
// page of the month's sales is fetched, with the returns made in it (of sales from earlier
// months too), the buyers' GSTINs from the customer book and the catalogue's current rates
// for lines the backend kept none for.
class Gstr1ExportModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString monthText READ monthText NOTIFY monthChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY monthChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY monthChanged)
    Q_PROPERTY(bool writing READ writing NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    // What is being done, or what was written (or why not).
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY stateChanged)
    Q_PROPERTY(QStringListModel *warnings READ warnings CONSTANT)
public:
    explicit Gstr1ExportModel(QObject *parent = nullptr);

    void setHolders(OrderProvider *orders, ProductProvider *products, AuthProvider *auth);

    QDate month() const { return m_month; }
    // Clamped to July 2017 (GST began) .. this month; the first day of the month.
    void setMonth(QDate day);
    QString monthText() const;
    bool canGoBack() const { return m_month > firstMonth(); }
    bool canGoForward() const { return m_month < thisMonth(); }
    bool writing() const { return m_writing; }
    double progress() const { return m_progress; }
    QString statusText() const { return m_status; }
    bool failed() const { return m_failed; }
    QString folder() const { return m_folder; }
    QStringListModel *warnings() const { return m_warnings; }

    // The dialog opens on last month with nothing written yet.
    Q_INVOKABLE void reset();
    // By months (±1) or years (±12).
    Q_INVOKABLE void step(int months) { setMonth(m_month.addMonths(months)); }
    Q_INVOKABLE void write() { writeAsync(); }
    Q_INVOKABLE void openFolder();

    QCoro::Task<void> writeAsync();

    // The month before `now`'s, in India time.
    static QDate lastMonth(const QDateTime &now);

signals:
    void monthChanged();
    void stateChanged();

private:
    QDate firstMonth() const { return QDate(2017, 7, 1); }
    QDate thisMonth() const;
    void setState(const QString &status, double progress);
    QCoro::Task<QJsonArray> fetchOrders(QDateTime from, QDateTime to, QString status, double base, double span);
    QCoro::Task<QHash<QString, Gstr1::Buyer>> fetchBuyers(QJsonArray orders);

    QPointer<OrderProvider> m_orders;
    QPointer<ProductProvider> m_products;
    QPointer<AuthProvider> m_auth;
    QDate m_month;
    bool m_writing = false;
    double m_progress = 0;
    QString m_status;
    bool m_failed = false;
    QString m_folder;
    QStringListModel *m_warnings;
};
