#include "OrdersScreenModel.h"
#include "CreditNoteModel.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"
#include "format/Amounts.h"
#include "format/Csv.h"
#include "format/Formatters.h"
#include "lists/OrderPager.h"
#include "models/SaleOrderRecord.h"
#include "platform/SaveFolder.h"
#include "store/SaleQueue.h"
#include "providers/OrderProvider.h"
#include "providers/AuthProvider.h"
#include "providers/CustomerProvider.h"
#include "receipts/SaleReceipt.h"
#include "services/KeyValueStore.h"
#include "shell/DialogHost.h"
#include "shell/DialogModel.h"
#include "shell/MessageBar.h"
#include <QDebug>
#include <QDir>

namespace {
constexpr qint64 kDefaultRangeSeconds = 2592000; // 30 days

QString rupees0(double value) { return QStringLiteral("₹") + Amounts::fixedAmountText(value, 0); }

QVariantMap chip(const QString &kind, const QString &text, bool removable = true)
{
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("text"), text}, {QStringLiteral("removable"), removable}};
}
} // namespace

// The list comes with the holder: a view bound to a list that is later replaced would keep
// showing the first one.
OrdersScreenModel::OrdersScreenModel(QObject *parent) : ScreenModel(parent) {}

void OrdersScreenModel::setOrders(OrderProvider *orders)
{
    if (m_holder == orders)
        return;
    m_holder = orders;
    delete m_list;
    m_list = new OrderListModel(orders, this);
    if (m_clock)
        m_list->setClock(m_clock);
    emit changed();
}

void OrdersScreenModel::setAuth(AuthProvider *auth)
{
    m_auth = auth;
}

void OrdersScreenModel::setCustomers(CustomerProvider *customers)
{
    m_customers = customers;
}

void OrdersScreenModel::setPreferences(KeyValueStore *prefs)
{
    m_creditNotes = InvoiceSeries(prefs, InvoiceSeries::Document::CreditNote);
    m_printing = prefs ? ReceiptPrinter::Settings::fromPreferences(*prefs) : ReceiptPrinter::Settings{};
}

void OrdersScreenModel::contextChanged()
{
    if (m_list)
        m_list->setClock(m_clock);
}

void OrdersScreenModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

// --- filters ---

void OrdersScreenModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit filtersChanged();
}

void OrdersScreenModel::setSearchType(const QString &type)
{
    if (type != QLatin1String("customer") && type != QLatin1String("orderId") && type != QLatin1String("phone"))
        return;
    m_searchType = type;
    m_searchText.clear();
    emit filtersChanged();
}

QString OrdersScreenModel::searchHint() const
{
    if (m_searchType == QLatin1String("orderId"))
        return QStringLiteral("Search by Order ID...");
    if (m_searchType == QLatin1String("phone"))
        return QStringLiteral("Search by Phone Number...");
    return QStringLiteral("Search by Customer Name...");
}

void OrdersScreenModel::setPaymentMethod(const QString &method)
{
    if (method == m_paymentMethod)
        return;
    m_paymentMethod = method;
    emit filtersChanged();
}

void OrdersScreenModel::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit filtersChanged();
}

void OrdersScreenModel::setCustomerPhone(const QString &phone)
{
    if (phone == m_customerPhone)
        return;
    m_customerPhone = phone;
    emit filtersChanged();
}

QString OrdersScreenModel::startText() const
{
    return m_start.isValid() ? Formatters::formatDateTime(m_start, Formatters::kMonthDay) : QStringLiteral("Start");
}

QString OrdersScreenModel::endText() const
{
    return m_end.isValid() ? Formatters::formatDateTime(m_end, Formatters::kMonthDay) : QStringLiteral("End");
}

bool OrdersScreenModel::hasActiveFilters() const
{
    return !m_paymentMethod.isEmpty() || !m_status.isEmpty() || !m_customerPhone.isEmpty() || !m_searchText.isEmpty();
}

QVariantList OrdersScreenModel::chips() const
{
    if (!hasActiveFilters())
        return {};
    QVariantList list{chip(QStringLiteral("range"), startText() + QStringLiteral(" - ") + endText(), false)};
    if (!m_searchText.isEmpty()) {
        const QString label = m_searchType == QLatin1String("orderId") ? QStringLiteral("Order ID")
            : m_searchType == QLatin1String("phone")                   ? QStringLiteral("Phone")
                                                                        : QStringLiteral("Customer");
        list.append(chip(QStringLiteral("search"), label + QStringLiteral(": ") + m_searchText));
    }
    if (!m_paymentMethod.isEmpty())
        list.append(chip(QStringLiteral("paymentMethod"), m_paymentMethod));
    if (!m_status.isEmpty())
        list.append(chip(QStringLiteral("status"), m_status));
    if (!m_customerPhone.isEmpty())
        list.append(chip(QStringLiteral("customerPhone"), QStringLiteral("Customer: ") + m_customerPhone));
    return list;
}

void OrdersScreenModel::removeChip(const QString &kind)
{
    if (kind == QLatin1String("search"))
        m_searchText.clear();
    else if (kind == QLatin1String("paymentMethod"))
        m_paymentMethod.clear();
    else if (kind == QLatin1String("status"))
        m_status.clear();
    else if (kind == QLatin1String("customerPhone"))
        m_customerPhone.clear();
    else
        return;
    emit filtersChanged();
    reload();
}

void OrdersScreenModel::start()
{
    m_end = now();
    m_start = m_end.addSecs(-kDefaultRangeSeconds);
    emit filtersChanged();
    reload();
    continueCreditSeries(); // on its own: the list does not wait for it
}

void OrdersScreenModel::setRange(const QDate &startDay, const QDate &endDay)
{
    const QDate first = firstSelectableDay();
    const QDate last = lastSelectableDay();
    if (startDay.isValid())
        m_start = QDateTime(std::clamp(startDay, first, last), QTime(0, 0));
    if (endDay.isValid())
        m_end = QDateTime(std::clamp(endDay, first, last), QTime(23, 59, 59, 999));
    emit filtersChanged();
}

void OrdersScreenModel::setLastDays(int days)
{
    const QDate today = now().date();
    setRange(today.addDays(-std::max(1, days) + 1), today);
}

OrderQuery OrdersScreenModel::query() const
{
    OrderQuery q;
    if (m_searchType == QLatin1String("phone") && !m_searchText.isEmpty())
        q.customerPhone = m_searchText;
    else if (!m_customerPhone.isEmpty())
        q.customerPhone = m_customerPhone;
    q.startDate = Formatters::isoLocalNoZone(m_start);
    q.endDate = Formatters::isoLocalNoZone(m_end);
    q.paymentMethod = m_paymentMethod;
    q.status = m_status;
    return q;
}

bool OrdersScreenModel::matchesSearch(const QJsonObject &order) const
{
    if (m_searchText.isEmpty() || m_searchType == QLatin1String("phone"))
        return true;
    const QString needle = m_searchText.toLower();
    if (m_searchType == QLatin1String("orderId"))
        return SaleOrderRecord::id(order).toLower().contains(needle);
    return SaleOrderRecord::customerName(order, QString()).toLower().contains(needle);
}

// Every page of the range, shown as they come; a failed first page shows an empty list, a
// failed later page keeps what came and says the list is incomplete.
QCoro::Task<void> OrdersScreenModel::reloadAsync()
{
    if (!m_holder)
        co_return;
    if (!m_start.isValid())
        start();
    const quint64 generation = ++m_generation;
    const QPointer<OrdersScreenModel> self(this);
    setLoading(true);
    const OrderQuery q = query();
    const auto show = [this, self, generation](const QJsonArray &orders) {
        if (!self || generation != m_generation)
            return;
        QJsonArray shown;
        for (const QJsonValue &v : orders)
            if (v.isObject() && matchesSearch(v.toObject()))
                shown.append(v);
        m_list->setOrders(shown);
        setLoading(false);
    };
    QString error;
    bool rejected = false;
    bool anyPage = false;
    try {
        const OrderPager::Progress progress = [&anyPage, show](const QJsonArray &soFar, double) {
            anyPage = true;
            show(soFar);
        };
        co_await OrderPager::fetchAll(m_holder, q, m_start, m_end, progress);
    } catch (const std::exception &e) {
        error = errorText(e);
        rejected = isSessionRejection(e);
    }
    if (!self || generation != m_generation)
        co_return;
    if (!error.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Fetch Orders Error: ") + error;
        if (!anyPage)
            show({});
        else if (m_messages && !rejected) // the expiry handler tells of a refused session
            m_messages->show(QStringLiteral("Some orders could not be loaded: ") + error, MessageBar::Kind::Error);
    }
    setLoading(false);
}

// --- detail and return ---

QVariantMap OrdersScreenModel::detailOf(const QJsonObject &order, const QDateTime &now)
{
    const QString id = SaleOrderRecord::id(order);
    const QString name = SaleOrderRecord::customerName(order);
    QVariantList items;
    for (const QJsonValue &v : SaleOrderRecord::items(order)) {
        const QJsonObject item = v.toObject();
        items.append(QVariantMap{
            {QStringLiteral("label"), QStringLiteral("%1 × %2").arg(SaleOrderRecord::itemName(item, QString()))
                                          .arg(SaleOrderRecord::itemQty(item))},
            {QStringLiteral("text"), rupees0(SaleOrderRecord::itemAmount(item))}});
    }
    // A bill paid in parts lists each line.
    QVariantList payments;
    for (const SaleOrderRecord::PaymentLine &line : SaleOrderRecord::paymentsShown(order))
        payments.append(QVariantMap{{QStringLiteral("label"), SaleOrderRecord::paymentLineLabel(line)},
                                    {QStringLiteral("text"), QStringLiteral("₹") + Amounts::groupedAmountText(line.amount)}});
    const double credit = SaleOrderRecord::creditUsed(order);
    const QString status = SaleOrderRecord::status(order);
    const QString paymentStatus = SaleOrderRecord::paymentStatus(order);
    return {
        {QStringLiteral("orderId"), id},
        {QStringLiteral("title"), QStringLiteral("Order #") + Formatters::shortOrderNumber(id).mid(1)},
        {QStringLiteral("statusTone"), SaleOrderRecord::statusTone(status)},
        {QStringLiteral("statusText"), status.toUpper()},
        {QStringLiteral("paymentTone"), OrderListModel::paymentStatusTone(paymentStatus)},
        {QStringLiteral("paymentStatusText"), OrderListModel::paymentStatusText(paymentStatus)},
        {QStringLiteral("timeText"), Formatters::formatDateTime(SaleOrderRecord::createdAt(order, now).toLocalTime(),
                                                                Formatters::kLongCardDateTime)},
        {QStringLiteral("customerName"), name},
        {QStringLiteral("customerLetter"), name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()},
        {QStringLiteral("customerPhone"), SaleOrderRecord::customerPhone(order)},
        {QStringLiteral("items"), items},
        {QStringLiteral("subtotalText"), rupees0(SaleOrderRecord::itemsPrice(order))},
        {QStringLiteral("taxText"), rupees0(SaleOrderRecord::taxPrice(order))},
        {QStringLiteral("creditText"), credit > 0 ? QStringLiteral("-") + rupees0(credit) : QString()},
        {QStringLiteral("paidText"), rupees0(SaleOrderRecord::payedAmount(order, 0))},
        {QStringLiteral("totalText"), rupees0(SaleOrderRecord::totalPrice(order))},
        {QStringLiteral("paymentMethod"), SaleOrderRecord::paymentMethod(order)},
        {QStringLiteral("isCash"), SaleOrderRecord::paymentMethod(order) == QLatin1String("Cash")},
        {QStringLiteral("payments"), payments},
        {QStringLiteral("canReturn"), status.toLower() == QLatin1String("completed")},
    };
}

QCoro::Task<void> OrdersScreenModel::detailFlow(int row)
{
    if (m_flowRunning || !m_dialogs || !m_list || row < 0 || row >= m_list->rowCount())
        co_return;
    m_flowRunning = true;
    const QPointer<OrdersScreenModel> self(this);
    const QJsonObject order = m_list->recordAt(row);
    // The sheet closes while the question is asked or the credit note is shown; a cancelled
    // question or a failed return brings it back as it was.
    for (;;) {
        QVariantMap args = detailOf(order, now());
        args.insert(QStringLiteral("returning"), m_returning);
        const std::optional<TaxInvoice> note = creditNoteOf(order);
        args.insert(QStringLiteral("creditNoteNo"), note ? note->invoiceNo : QString());
        const QVariant answer = co_await m_dialogs->open(QStringLiteral("orderDetail"), args);
        if (!self)
            co_return;
        if (answer.toString() == QLatin1String("creditNote") && note) {
            co_await creditNoteFlow(order);
            if (!self)
                co_return;
            continue;
        }
        if (answer.toString() != QLatin1String("return"))
            break;
        const bool returned = co_await returnFlow(order);
        if (!self)
            co_return;
        if (returned) {
            // The credit note follows the return, as the receipt follows a sale.
            if (creditNoteOf(m_lastReturned))
                co_await creditNoteFlow(m_lastReturned);
            break;
        }
    }
    m_flowRunning = false;
}

TaxInvoice::Seller OrdersScreenModel::seller() const
{
    const std::optional<QJsonObject> user = m_auth ? m_auth->user() : std::nullopt;
    return TaxInvoice::Seller::fromUser(user.value_or(QJsonObject()));
}

std::optional<TaxInvoice> OrdersScreenModel::creditNoteOf(const QJsonObject &order, const TaxInvoice::Buyer &buyer) const
{
    if (order.value(QLatin1String("creditNoteNo")).toString().trimmed().isEmpty())
        return std::nullopt;
    return TaxInvoice::creditNote(order, seller(), buyer);
}

// The sale's place of supply was the buyer's GSTIN state: an inter-state invoice charged IGST,
// and its credit note must give back IGST too.
QCoro::Task<TaxInvoice::Buyer> OrdersScreenModel::buyerOf(QJsonObject order)
{
    const QJsonValue id = order.value(QLatin1String("customer"));
    if (!m_customers || !id.isString() || id.toString().isEmpty())
        co_return TaxInvoice::Buyer{};
    try {
        const QJsonObject customer = co_await m_customers->customerRecord(id.toString());
        co_return TaxInvoice::Buyer{customer.value(QLatin1String("gstin")).toString(),
                                    customer.value(QLatin1String("address")).toString()};
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Credit note buyer not found: ") + errorText(e);
    }
    co_return TaxInvoice::Buyer{};
}

QString OrdersScreenModel::creditNoteNoFor(const QJsonObject &order)
{
    return TaxInvoice::creditsInvoice(order, seller()) ? m_creditNotes.take(now().date()) : QString();
}

QCoro::Task<void> OrdersScreenModel::continueCreditSeries()
{
    if (!m_holder || !seller().registered())
        co_return;
    const QPointer<OrdersScreenModel> self(this);
    const QString prefix = m_creditNotes.prefix(now().date());
    try {
        const qint64 last = co_await m_holder->lastInSeries(prefix);
        if (self)
            m_creditNotes.continueAfter(prefix, last);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Credit note series not checked: ") + errorText(e);
    }
}

QCoro::Task<void> OrdersScreenModel::creditNoteFlow(QJsonObject order)
{
    if (!creditNoteOf(order) || !m_dialogs)
        co_return;
    const QPointer<OrdersScreenModel> self(this);
    const TaxInvoice::Buyer buyer = co_await buyerOf(order);
    const std::optional<TaxInvoice> note = self ? creditNoteOf(order, buyer) : std::nullopt;
    if (!note || !m_dialogs)
        co_return;
    DialogModel<CreditNoteModel> model(new CreditNoteModel(SaleReceipt::Receipt::creditNote(order, *note, now()), m_messages,
                                                           m_printing, documentsFolder(), this));
    co_await m_dialogs->open(QStringLiteral("creditNote"), model.properties());
}

QCoro::Task<bool> OrdersScreenModel::returnFlow(QJsonObject order)
{
    const QString id = SaleOrderRecord::id(order);
    if (m_returning || !m_holder || !m_dialogs || id.isEmpty()
        || SaleOrderRecord::status(order).toLower() != QLatin1String("completed"))
        co_return false;
    const QPointer<OrdersScreenModel> self(this);
    // Named first: GCC 12 destroys a braced temporary inside a co_await twice.
    const DialogHost::Question question{.title = QStringLiteral("Return Order?"),
        .message = QStringLiteral("This will mark the order as returned and restore inventory. This action cannot be undone."),
        .confirmLabel = QStringLiteral("Return"),
        .destructive = true};
    const bool confirmed = co_await m_dialogs->ask(question);
    if (!self || !confirmed || !m_holder)
        co_return false;
    QJsonObject returned;
    QString error;
    bool rejected = false;
    bool unreachable = false;
    try {
        returned = co_await whileBusy(this, m_returning, [this] { emit returningChanged(); },
                                      [&] { return returnWithCreditNote(id, order); });
    } catch (const std::exception &e) {
        error = errorText(e);
        rejected = isSessionRejection(e);
        // Stock and the customer's balance move on the server: a return is never kept for later.
        unreachable = isUnreachable(e);
    }
    if (!self)
        co_return false;
    if (!error.isEmpty()) {
        if (m_messages && !rejected) // the expiry handler tells of a refused session
            m_messages->show(unreachable ? OfflineSale::kReturnNeedsServer : QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
        co_return false;
    }
    m_lastReturned = returned;
    reload();
    const QString credit = returned.value(QLatin1String("creditNoteNo")).toString();
    if (m_messages)
        m_messages->show(credit.isEmpty() ? QStringLiteral("Order returned successfully")
                                          : QStringLiteral("Order returned successfully: credit note ") + credit,
                         MessageBar::Kind::Success);
    co_return true;
}

// A credit note number another till (or an earlier installation) already used: the series goes
// on after the shop's last one and the return is sent again with the next. A return refused for
// anything else returned nothing, and one answered without the number issued no note: either
// way the number is given back.
QCoro::Task<QJsonObject> OrdersScreenModel::returnWithCreditNote(QString id, QJsonObject order)
{
    const QPointer<OrdersScreenModel> self(this);
    const QPointer<OrderProvider> holder = m_holder;
    QString number = creditNoteNoFor(order);
    for (int attempt = 0;; ++attempt) {
        try {
            const QJsonObject returned = co_await holder->returnOrder(id, number);
            if (self && !number.isEmpty() && returned.value(QLatin1String("creditNoteNo")).toString().isEmpty())
                m_creditNotes.giveBack(number);
            co_return returned;
        } catch (const ApiException &e) {
            const bool taken = e.status() == 409 && !number.isEmpty() && e.message().contains(number, Qt::CaseInsensitive);
            if (!taken || attempt == 3 || !self || !holder) {
                if (self && !taken && e.status() >= 400 && e.status() < 500)
                    m_creditNotes.giveBack(number);
                throw;
            }
        }
        co_await continueCreditSeries();
        if (!self || !holder)
            co_return QJsonObject();
        number = creditNoteNoFor(order);
    }
}

// --- export ---

QByteArray OrdersScreenModel::ordersCsv(const QJsonArray &orders, const QDateTime &now)
{
    Csv::Writer csv({QStringLiteral("Order"), QStringLiteral("Date"), QStringLiteral("Customer"),
                     QStringLiteral("Payment Method"), QStringLiteral("Status"), QStringLiteral("Items Price"),
                     QStringLiteral("Tax"), QStringLiteral("Discount"), QStringLiteral("Total"), QStringLiteral("Paid"),
                     QStringLiteral("Wallet Used"), QStringLiteral("Due"), QStringLiteral("Payments")});
    for (const QJsonValue &v : orders) {
        const QJsonObject o = v.toObject();
        const double total = SaleOrderRecord::totalPrice(o);
        const double paid = SaleOrderRecord::payedAmount(o, 0);
        const double credit = SaleOrderRecord::creditUsed(o);
        csv.add({SaleOrderRecord::id(o),
                 SaleOrderRecord::createdAt(o, now).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                 SaleOrderRecord::customerName(o), SaleOrderRecord::paymentMethod(o), SaleOrderRecord::status(o),
                 Csv::amount(SaleOrderRecord::itemsPrice(o)), Csv::amount(SaleOrderRecord::taxPrice(o)),
                 Csv::amount(SaleOrderRecord::discountPrice(o)), Csv::amount(total), Csv::amount(paid),
                 Csv::amount(credit), Csv::amount(SaleOrderRecord::settlement(total, paid, credit).due),
                 SaleOrderRecord::paymentLinesText(o)});
    }
    return csv.bytes();
}

// Fetched again rather than taken from the screen: the file must hold every order of the range
// even when the list on screen is still loading, and a failed page fails the export.
QCoro::Task<void> OrdersScreenModel::exportAsync()
{
    if (m_exporting || !m_holder)
        co_return;
    if (!m_start.isValid())
        start();
    const QPointer<OrdersScreenModel> self(this);
    m_exporting = true;
    m_exportProgress = 0;
    emit exportChanged();
    QString error;
    bool rejected = false;
    QJsonArray kept;
    try {
        const OrderPager::Progress progress = [this, self](const QJsonArray &, double done) {
            if (!self)
                return;
            m_exportProgress = done;
            emit exportChanged();
        };
        const OrderQuery q = query();
        const QJsonArray all = co_await OrderPager::fetchAll(m_holder, q, m_start, m_end, progress);
        if (self)
            for (const QJsonValue &v : all)
                if (v.isObject() && matchesSearch(v.toObject()))
                    kept.append(v);
    } catch (const std::exception &e) {
        error = errorText(e);
        rejected = isSessionRejection(e);
    }
    if (!self)
        co_return;
    std::optional<QString> path;
    if (error.isEmpty()) {
        const QString name = QStringLiteral("Orders %1 to %2")
                                 .arg(m_start.toString(QStringLiteral("yyyy-MM-dd")), m_end.toString(QStringLiteral("yyyy-MM-dd")));
        path = SaveFolder::save(documentsFolder(), name, QStringLiteral(".csv"), ordersCsv(kept, now()), &error);
    }
    m_exporting = false;
    emit exportChanged();
    if (!m_messages || rejected) // the expiry handler tells of a refused session
        co_return;
    if (path)
        m_messages->show(QStringLiteral("Saved %1 orders to %2").arg(kept.size()).arg(QDir::toNativeSeparators(*path)),
                         MessageBar::Kind::Success, 6000);
    else
        m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
}

