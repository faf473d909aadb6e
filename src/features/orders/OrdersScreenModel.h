#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "lists/OrderListModel.h"
#include "models/TaxInvoice.h"
#include "platform/Platform.h"
#include "providers/InvoiceSeries.h"
#include "receipts/ReceiptPrinter.h"
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QVariantList>

class AuthProvider;
class CustomerProvider;
class DialogHost;
class KeyValueStore;
class MessageBar;
class OrderProvider;

// The shop's sales register: the orders of a date range (last 30 days at first), narrowed by
// payment method, status, customer phone and a search; one order's breakdown; returns; and the
// register as CSV for the accountant.
class OrdersScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrderListModel *orders READ orders NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filtersChanged)
    Q_PROPERTY(QString searchType READ searchType WRITE setSearchType NOTIFY filtersChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY filtersChanged)
    Q_PROPERTY(QString paymentMethod READ paymentMethod WRITE setPaymentMethod NOTIFY filtersChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY filtersChanged)
    Q_PROPERTY(QString customerPhone READ customerPhone WRITE setCustomerPhone NOTIFY filtersChanged)
    // Days as "yyyy-MM-dd": dates cross into QML without a time zone shifting them.
    Q_PROPERTY(QString startIso READ startIso NOTIFY filtersChanged)
    Q_PROPERTY(QString endIso READ endIso NOTIFY filtersChanged)
    Q_PROPERTY(QString firstSelectableIso READ firstSelectableIso CONSTANT)
    Q_PROPERTY(QString lastSelectableIso READ lastSelectableIso NOTIFY filtersChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY filtersChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY filtersChanged)
    Q_PROPERTY(bool hasActiveFilters READ hasActiveFilters NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY filtersChanged)
    Q_PROPERTY(bool returning READ returning NOTIFY returningChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportChanged)
    Q_PROPERTY(double exportProgress READ exportProgress NOTIFY exportChanged)
public:
    explicit OrdersScreenModel(QObject *parent = nullptr);

    void setOrders(OrderProvider *orders);
    // The signed-in account: a registered shop's returns issue credit notes.
    void setAuth(AuthProvider *auth);
    // The customer book: a business buyer's GSTIN for its credit note's place of supply.
    void setCustomers(CustomerProvider *customers);
    // The till's preferences: its credit-note series and its printer and paper.
    void setPreferences(KeyValueStore *prefs);

    OrderListModel *orders() const { return m_list; }
    bool loading() const { return m_loading; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString searchType() const { return m_searchType; }
    // Also clears the search text; the list stays until the next reload.
    void setSearchType(const QString &type);
    QString searchHint() const;
    QString paymentMethod() const { return m_paymentMethod; }
    void setPaymentMethod(const QString &method);
    QString status() const { return m_status; }
    void setStatus(const QString &status);
    QString customerPhone() const { return m_customerPhone; }
    void setCustomerPhone(const QString &phone);
    QDateTime startDate() const { return m_start; }
    QDateTime endDate() const { return m_end; }
    QString startIso() const { return m_start.date().toString(Qt::ISODate); }
    QString endIso() const { return m_end.date().toString(Qt::ISODate); }
    QString firstSelectableIso() const { return firstSelectableDay().toString(Qt::ISODate); }
    QString lastSelectableIso() const { return lastSelectableDay().toString(Qt::ISODate); }
    QString startText() const;
    QString endText() const;
    bool hasActiveFilters() const;
    // The chip row: {kind, text, removable}; the range chip first and never removable.
    QVariantList chips() const;
    bool returning() const { return m_returning; }
    bool exporting() const { return m_exporting; }
    double exportProgress() const { return m_exportProgress; }

    // The first reload, with the last 30 days up to now.
    Q_INVOKABLE void start();
    // A picked range: from the start day's midnight to the end of the end day (so the orders of
    // the end day itself are in it). Days are clamped to 1 January 2020 .. today.
    void setRange(const QDate &startDay, const QDate &endDay);
    Q_INVOKABLE void setRangeIso(const QString &startDay, const QString &endDay)
    {
        setRange(QDate::fromString(startDay, Qt::ISODate), QDate::fromString(endDay, Qt::ISODate));
    }
    // The last `days` days, today included, up to the end of today.
    Q_INVOKABLE void setLastDays(int days);
    QDate firstSelectableDay() const { return QDate(2020, 1, 1); }
    QDate lastSelectableDay() const { return now().date(); }
    Q_INVOKABLE void reload() { reloadAsync(); }
    Q_INVOKABLE void removeChip(const QString &kind);
    Q_INVOKABLE void openOrder(int row) { detailFlow(row); }
    Q_INVOKABLE void exportCsv() { exportAsync(); }

    // What one reload asks the server; the phone is the search text when searching by phone.
    OrderQuery query() const;
    // Whether an order stays in the list for the search text.
    bool matchesSearch(const QJsonObject &order) const;

    QCoro::Task<void> reloadAsync();
    QCoro::Task<void> detailFlow(int row);
    // Asks, then returns the order; true when the server took the return.
    QCoro::Task<bool> returnFlow(QJsonObject order);
    // The credit note an order's return issued (none before its return, or for a shop or a
    // sale that has no tax invoice); shown with print and PDF.
    std::optional<TaxInvoice> creditNoteOf(const QJsonObject &order, const TaxInvoice::Buyer &buyer = {}) const;
    // The order's customer as a buyer (GSTIN and address), from the customer book; none for a
    // consumer, a walk-in sale, or when the book cannot be asked.
    QCoro::Task<TaxInvoice::Buyer> buyerOf(QJsonObject order);
    QCoro::Task<void> creditNoteFlow(QJsonObject order);
    // Goes on after the shop's last credit note of today's series.
    QCoro::Task<void> continueCreditSeries();
    QCoro::Task<void> exportAsync();

    // The detail sheet's contents for one order.
    static QVariantMap detailOf(const QJsonObject &order, const QDateTime &now);
    // The register's file: one row per order, local date-time, amounts with two decimals.
    static QByteArray ordersCsv(const QJsonArray &orders, const QDateTime &now);

signals:
    void loadingChanged();
    void filtersChanged();
    void returningChanged();
    void exportChanged();

private:
    void setLoading(bool loading);

    TaxInvoice::Seller seller() const;
    // The number for a return: taken from the till's series when the return credits a tax
    // invoice, else empty (the return is sent as before).
    QString creditNoteNoFor(const QJsonObject &order);
    // The return itself, with the credit note it issues; the server's answer.
    QCoro::Task<QJsonObject> returnWithCreditNote(QString id, QJsonObject order);

    QPointer<OrderProvider> m_holder;
    QPointer<AuthProvider> m_auth;
    QPointer<CustomerProvider> m_customers;
    InvoiceSeries m_creditNotes{nullptr, InvoiceSeries::Document::CreditNote};
    ReceiptPrinter::Settings m_printing;
    QJsonObject m_lastReturned; // the server's answer to the last return
    OrderListModel *m_list = nullptr;
    bool m_loading = true;
    QString m_searchText;
    QString m_searchType = QStringLiteral("customer");
    QString m_paymentMethod;
    QString m_status;
    QString m_customerPhone;
    QDateTime m_start;
    QDateTime m_end;
    quint64 m_generation = 0;
    bool m_flowRunning = false;
    bool m_returning = false;
    bool m_exporting = false;
    double m_exportProgress = 0;

protected:
    void contextChanged() override;
};
