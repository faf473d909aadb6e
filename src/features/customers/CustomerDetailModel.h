#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "platform/Platform.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class CustomerProvider;
class DialogHost;
class DisplayRowsModel;
class MessageBar;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// One order's payment breakdown as the order details dialog lists it: amount rows with their
// optional sign, in order, only those that apply.
namespace OrderBreakdown {
struct Row {
    QString label;
    QString sign; // "", "+ " or "- "
    double amount = 0;
    bool bold = false;
    QString text() const; // sign, "₹", two decimals
    bool operator==(const Row &) const = default;
};
QList<Row> orderRows(const QJsonObject &order);
QList<Row> paymentRows(const QJsonObject &order);
QVariantList toVariant(const QList<Row> &rows);
} // namespace OrderBreakdown

// One customer in depth: profile, balance, statistics and purchase chart; their wallet and debt
// movements; their orders with the payment breakdown. Everything is read from the customer
// book, which the screen loads once when it opens.
class CustomerDetailModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY customerChanged)
    Q_PROPERTY(QString customerName READ customerName WRITE setCustomerName NOTIFY customerChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QVariantMap profile READ profile NOTIFY changed)
    Q_PROPERTY(QStringList monthLabels READ monthLabels NOTIFY changed)
    Q_PROPERTY(QVariantList monthValues READ monthValues NOTIFY changed)
    Q_PROPERTY(double chartMax READ chartMax NOTIFY changed)
    Q_PROPERTY(DisplayRowsModel *transactions READ transactions CONSTANT)
    Q_PROPERTY(DisplayRowsModel *orders READ orders CONSTANT)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
public:
    explicit CustomerDetailModel(QObject *parent = nullptr);

    void setCustomers(CustomerProvider *customers);

    QString customerId() const { return m_customerId; }
    void setCustomerId(const QString &id);
    QString customerName() const { return m_customerName; }
    void setCustomerName(const QString &name);

    bool loading() const;
    bool failed() const;
    QVariantMap profile() const;
    QStringList monthLabels() const;
    QVariantList monthValues() const;
    // 1.2 × the highest month; 0 when every month is 0.
    double chartMax() const;
    DisplayRowsModel *transactions() const { return m_transactions; }
    DisplayRowsModel *orders() const { return m_orders; }
    bool exporting() const { return m_exporting; }

    // The three loads, started together, once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void showTransaction(int row);
    Q_INVOKABLE void showOrder(int row);
    // The customer's ledger (transactions) as CSV in the export folder.
    Q_INVOKABLE void exportLedger() { exportLedgerAsync(); }
    QCoro::Task<void> exportLedgerAsync();

    // The ledger file's bytes: one row per transaction, in local time.
    static QByteArray ledgerCsv(const QJsonArray &transactions);

signals:
    void customerChanged();
    void exportingChanged();

private:
    void refresh();
    QJsonObject detail() const;

    QPointer<CustomerProvider> m_holder;
    QString m_customerId;
    QString m_customerName;
    DisplayRowsModel *m_transactions;
    DisplayRowsModel *m_orders;
    bool m_started = false;
    bool m_exporting = false;
};
