#include "CustomerDetailModel.h"
#include "errors/AppException.h"
#include "format/Amounts.h"
#include "format/Csv.h"
#include "format/Formatters.h"
#include "lists/DisplayRowsModel.h"
#include "models/CustomerRecord.h"
#include "models/SaleOrderRecord.h"
#include "platform/SaveFolder.h"
#include "providers/CustomerProvider.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include <QDir>
#include <algorithm>
#include <cmath>

using CustomerRecord::asDouble;

namespace {
QString rupees2(double value) { return QStringLiteral("₹") + Amounts::fixedAmountText(value, 2); }
QString rupees0(double value) { return QStringLiteral("₹") + Amounts::fixedAmountText(value, 0); }

double orderValue(const QJsonObject &order, const char *key) { return asDouble(order.value(QLatin1String(key))); }

QString localText(const std::optional<QDateTime> &when, const QString &pattern)
{
    return when ? Formatters::formatDateTime(when->toLocalTime(), pattern) : QString();
}

// The orders tab compares the payment status exactly, letter case included.
std::pair<QString, QString> paymentLabel(const QString &paymentStatus)
{
    if (paymentStatus == QLatin1String("paid"))
        return {QStringLiteral("PAID"), QStringLiteral("green")};
    if (paymentStatus == QLatin1String("partial_paid"))
        return {QStringLiteral("PARTIAL"), QStringLiteral("orange")};
    return {QStringLiteral("UNPAID"), QStringLiteral("red")};
}

QString kindIcon(CustomerRecord::TransactionKind kind)
{
    switch (kind) {
    case CustomerRecord::TransactionKind::CreditUsed: return QStringLiteral("payment");
    case CustomerRecord::TransactionKind::DebtAdded: return QStringLiteral("error");
    case CustomerRecord::TransactionKind::Payment: return QStringLiteral("cash");
    case CustomerRecord::TransactionKind::Other: break;
    }
    return QStringLiteral("restart");
}

QString keyOr(const QJsonObject &record, int row)
{
    const QString id = record.value(QLatin1String("_id")).toString();
    return id.isEmpty() ? QStringLiteral("#%1").arg(row) : id;
}
} // namespace

// --- breakdown ---

namespace OrderBreakdown {

QString Row::text() const { return sign + rupees2(amount); }

QList<Row> orderRows(const QJsonObject &order)
{
    const double items = orderValue(order, "itemsPrice");
    const double tax = orderValue(order, "taxPrice");
    const double discount = orderValue(order, "discountPrice");
    const double total = orderValue(order, "totalPrice");
    const auto s = SaleOrderRecord::settlement(total, orderValue(order, "payedAmount"), orderValue(order, "creditUsed"));
    const double payLater = orderValue(order, "payLaterAmount");
    const double debt = payLater > 0 ? payLater : s.dueWhole;
    const double roundOff = std::clamp(s.due - debt, 0.0, 0.99);
    QList<Row> rows{{QStringLiteral("Initial Amount (Before Tax)"), {}, items, false},
                    {QStringLiteral("Tax"), QStringLiteral("+ "), tax, false},
                    {QStringLiteral("Amount With Tax"), {}, Amounts::fromPaise(Amounts::toPaise(items) + Amounts::toPaise(tax)), true}};
    if (roundOff > 0.0049)
        rows.append({QStringLiteral("Point Removed (Round Off)"), QStringLiteral("- "), roundOff, false});
    if (discount > 0)
        rows.append({QStringLiteral("Discount"), QStringLiteral("- "), discount, false});
    rows.append({QStringLiteral("Order Amount"), {}, total, true});
    return rows;
}

QList<Row> paymentRows(const QJsonObject &order)
{
    const double total = orderValue(order, "totalPrice");
    const double paid = orderValue(order, "payedAmount");
    const double credit = orderValue(order, "creditUsed");
    const auto s = SaleOrderRecord::settlement(total, paid, credit);
    const double payLater = orderValue(order, "payLaterAmount");
    const double debt = payLater > 0 ? payLater : s.dueWhole;
    QList<Row> rows{{QStringLiteral("Paid Amount"), {}, paid, false}};
    if (s.extra > 0)
        rows.append({QStringLiteral("Extra Paid (Wallet Credit)"), QStringLiteral("+ "), s.extra, false});
    if (credit > 0)
        rows.append({QStringLiteral("Credit Used"), QStringLiteral("+ "), credit, false});
    if (debt > 0)
        rows.append({QStringLiteral("Debt Added / Due"), {}, debt, false});
    rows.append({QStringLiteral("Final Amount Settled"), {}, s.settled, true});
    return rows;
}

QVariantList toVariant(const QList<Row> &rows)
{
    QVariantList list;
    for (const Row &r : rows)
        list.append(QVariantMap{{QStringLiteral("label"), r.label}, {QStringLiteral("text"), r.text()},
                                {QStringLiteral("bold"), r.bold}});
    return list;
}

} // namespace OrderBreakdown

// --- screen ---

CustomerDetailModel::CustomerDetailModel(QObject *parent)
    : ScreenModel(parent),
      m_transactions(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("label"), QStringLiteral("colorName"),
                                           QStringLiteral("icon"), QStringLiteral("dateText"),
                                           QStringLiteral("orderText"), QStringLiteral("amountText")},
                                          QStringLiteral("key"), this)),
      m_orders(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("statusColor"),
                                     QStringLiteral("lineText"), QStringLiteral("totalText"),
                                     QStringLiteral("statusLine"), QStringLiteral("paymentColor"),
                                     QStringLiteral("items")},
                                    QStringLiteral("key"), this))
{
}

void CustomerDetailModel::setCustomers(CustomerProvider *customers)
{
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = customers;
    if (customers)
        connect(customers, &CustomerProvider::changed, this, &CustomerDetailModel::refresh);
    refresh();
}

void CustomerDetailModel::setCustomerId(const QString &id)
{
    if (id == m_customerId)
        return;
    m_customerId = id;
    emit customerChanged();
}

void CustomerDetailModel::setCustomerName(const QString &name)
{
    if (name == m_customerName)
        return;
    m_customerName = name;
    emit customerChanged();
    emit changed();
}

void CustomerDetailModel::start()
{
    if (m_started || !m_holder || m_customerId.isEmpty())
        return;
    m_started = true;
    // Together, without waiting for one before the next.
    auto detail = [](CustomerProvider *holder, QString id) -> QCoro::Task<void> {
        try {
            co_await holder->getCustomerDetail(id);
        } catch (...) {
            // The body says so ("Failed to load customer details") unless an earlier one is held.
        }
    };
    detail(m_holder, m_customerId);
    m_holder->getCustomerTransactions(m_customerId);
    m_holder->getCustomerOrders(m_customerId);
}

bool CustomerDetailModel::loading() const
{
    return m_holder && m_holder->isLoading() && !m_holder->hasCustomerDetail();
}

bool CustomerDetailModel::failed() const
{
    return !loading() && (!m_holder || !m_holder->hasCustomerDetail());
}

QJsonObject CustomerDetailModel::detail() const
{
    return m_holder ? m_holder->customerDetail().value_or(QJsonObject()) : QJsonObject();
}

QVariantMap CustomerDetailModel::profile() const
{
    const QJsonObject d = detail();
    const QJsonObject c = CustomerRecord::detailCustomer(d);
    const QJsonObject a = CustomerRecord::detailAnalytics(d);
    const QJsonValue nameValue = c.value(QLatin1String("name"));
    const QString name = (nameValue.isUndefined() || nameValue.isNull() ? m_customerName
                                                                        : nameValue.toVariant().toString()).trimmed();
    const QJsonValue mobile = c.value(QLatin1String("mobile"));
    const double balance = CustomerRecord::creditBalance(c);
    const bool debt = balance < 0;
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("badgeLetter"), name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()},
        {QStringLiteral("mobile"), mobile.isUndefined() || mobile.isNull() ? QStringLiteral("No Mobile")
                                                                            : mobile.toVariant().toString()},
        {QStringLiteral("email"), CustomerRecord::editableText(c, QStringLiteral("email"))},
        {QStringLiteral("address"), CustomerRecord::addressText(c)},
        {QStringLiteral("gstin"), CustomerRecord::gstin(c)},
        {QStringLiteral("hasDebt"), debt},
        {QStringLiteral("balanceLabel"), debt ? QStringLiteral("Outstanding Debt") : QStringLiteral("Wallet Balance")},
        {QStringLiteral("balanceText"), rupees2(std::fabs(balance))},
        {QStringLiteral("totalOrders"), CustomerRecord::totalOrdersText(a)},
        {QStringLiteral("totalSpent"), rupees0(CustomerRecord::totalSpent(a))},
        {QStringLiteral("averageOrder"), rupees0(CustomerRecord::averageOrderValue(a))},
        {QStringLiteral("hasPurchases"), !CustomerRecord::monthlyPurchases(a).isEmpty()},
    };
}

QStringList CustomerDetailModel::monthLabels() const
{
    QStringList labels;
    for (const QJsonValue &m : CustomerRecord::monthlyPurchases(CustomerRecord::detailAnalytics(detail())))
        labels.append(CustomerRecord::monthLabel(m.toObject()));
    return labels;
}

QVariantList CustomerDetailModel::monthValues() const
{
    QVariantList values;
    for (const QJsonValue &m : CustomerRecord::monthlyPurchases(CustomerRecord::detailAnalytics(detail())))
        values.append(CustomerRecord::monthTotal(m.toObject()));
    return values;
}

double CustomerDetailModel::chartMax() const
{
    double highest = 0;
    for (const QVariant &v : monthValues())
        highest = std::max(highest, v.toDouble());
    return highest * 1.2;
}

void CustomerDetailModel::refresh()
{
    QList<QVariantMap> transactions;
    const QJsonArray txns = m_holder ? m_holder->customerTransactions() : QJsonArray();
    for (int i = 0; i < txns.size(); ++i) {
        const QJsonObject t = txns[i].toObject();
        const auto info = CustomerRecord::transactionTypeInfo(t);
        transactions.append({
            {QStringLiteral("key"), keyOr(t, i)},
            {QStringLiteral("label"), info.label},
            {QStringLiteral("colorName"), info.colorName},
            {QStringLiteral("icon"), kindIcon(info.kind)},
            {QStringLiteral("dateText"), localText(CustomerRecord::transactionDate(t), Formatters::kCardDateTime)},
            {QStringLiteral("orderText"), CustomerRecord::hasLinkedOrder(t)
                                              ? QStringLiteral("Order #") + CustomerRecord::linkedOrderShortId(t)
                                              : QString()},
            {QStringLiteral("amountText"), rupees2(asDouble(t.value(QLatin1String("amount"))))},
        });
    }
    m_transactions->setRows(std::move(transactions));

    QList<QVariantMap> orders;
    const QJsonArray list = m_holder ? m_holder->customerOrders() : QJsonArray();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject o = list[i].toObject();
        const QString status = SaleOrderRecord::status(o);
        const auto [payment, paymentColor] = paymentLabel(SaleOrderRecord::paymentStatus(o));
        QVariantList items;
        for (const QJsonValue &v : SaleOrderRecord::items(o)) {
            const QJsonObject item = v.toObject();
            // Loose goods are sold by the kilogram: the line keeps the part of a unit.
            const double qty = asDouble(item.value(QLatin1String("qty")));
            const double amount = qty * SaleOrderRecord::itemPrice(item);
            items.append(QVariantMap{
                {QStringLiteral("text"), QStringLiteral("%1 × %2").arg(SaleOrderRecord::itemName(item, QString()))
                                             .arg(Amounts::quantityText(qty))},
                {QStringLiteral("amountText"), rupees2(std::isfinite(amount) ? amount : 0)}});
        }
        const auto created = Formatters::parseIsoDateTime(o.value(QLatin1String("createdAt")).toString());
        orders.append({
            {QStringLiteral("key"), keyOr(o, i)},
            {QStringLiteral("title"), QStringLiteral("Order #") + Formatters::shortOrderIdOrNA(SaleOrderRecord::id(o))},
            {QStringLiteral("statusColor"), SaleOrderRecord::statusTone(status)},
            {QStringLiteral("lineText"), QStringLiteral("%1 • %2 items")
                                             .arg(localText(created, Formatters::kMonthDayYear))
                                             .arg(SaleOrderRecord::itemCount(o))},
            {QStringLiteral("totalText"), rupees2(SaleOrderRecord::totalPrice(o))},
            {QStringLiteral("statusLine"), status.toUpper() + QStringLiteral(" • ") + payment},
            {QStringLiteral("paymentColor"), paymentColor},
            {QStringLiteral("items"), items},
        });
    }
    m_orders->setRows(std::move(orders));
    emit changed();
}

void CustomerDetailModel::showTransaction(int row)
{
    if (!m_dialogs || !m_holder || row < 0 || row >= m_holder->customerTransactions().size())
        return;
    const QJsonObject t = m_holder->customerTransactions().at(row).toObject();
    const auto info = CustomerRecord::transactionTypeInfo(t);
    const QDateTime current = now();
    QVariantList lines{
        QVariantMap{{QStringLiteral("label"), QStringLiteral("Amount")},
                    {QStringLiteral("text"), rupees2(asDouble(t.value(QLatin1String("amount"))))}},
        QVariantMap{{QStringLiteral("label"), QStringLiteral("Date")},
                    {QStringLiteral("text"), localText(CustomerRecord::transactionDate(t).value_or(current),
                                                       Formatters::kCardDateTime)}}};
    if (CustomerRecord::hasLinkedOrder(t)) {
        lines.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Linked Order")},
                                 {QStringLiteral("text"), QStringLiteral("#") + CustomerRecord::linkedOrderShortId(t)}});
        if (const auto total = CustomerRecord::linkedOrderTotal(t))
            lines.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Order Total")},
                                     {QStringLiteral("text"), rupees2(*total)}});
        if (const auto date = CustomerRecord::linkedOrderDate(t, current))
            lines.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Order Date")},
                                     {QStringLiteral("text"), localText(date, Formatters::kCardDateTime)}});
    }
    const QString icon = m_transactions->rowAt(row).value(QStringLiteral("icon")).toString();
    m_dialogs->open(QStringLiteral("transactionDetails"),
                    {{QStringLiteral("title"), info.label + QStringLiteral(" Details")},
                     {QStringLiteral("label"), info.label},
                     {QStringLiteral("colorName"), info.colorName},
                     {QStringLiteral("icon"), icon},
                     {QStringLiteral("description"), info.description},
                     {QStringLiteral("lines"), lines}});
}

void CustomerDetailModel::showOrder(int row)
{
    if (!m_dialogs || !m_holder || row < 0 || row >= m_holder->customerOrders().size())
        return;
    const QJsonObject o = m_holder->customerOrders().at(row).toObject();
    QVariantList items;
    for (const QJsonValue &v : SaleOrderRecord::items(o)) {
        const QJsonObject item = v.toObject();
        const double qty = asDouble(item.value(QLatin1String("qty")));
        const double price = asDouble(item.value(QLatin1String("price")));
        items.append(QVariantMap{
            {QStringLiteral("label"), QStringLiteral("%1 x%2").arg(SaleOrderRecord::itemName(item)).arg(qint64(qty))},
            {QStringLiteral("text"), rupees2(std::isfinite(price * qty) ? price * qty : 0)},
            {QStringLiteral("bold"), false}});
    }
    m_dialogs->open(QStringLiteral("orderBreakdown"),
                    {{QStringLiteral("title"), QStringLiteral("Order #%1 Details")
                                                   .arg(Formatters::shortOrderIdOrNA(SaleOrderRecord::id(o)))},
                     {QStringLiteral("items"), items},
                     {QStringLiteral("orderRows"), OrderBreakdown::toVariant(OrderBreakdown::orderRows(o))},
                     {QStringLiteral("paymentRows"), OrderBreakdown::toVariant(OrderBreakdown::paymentRows(o))}});
}

// --- ledger export ---

QByteArray CustomerDetailModel::ledgerCsv(const QJsonArray &transactions)
{
    Csv::Writer csv({QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Amount"),
                     QStringLiteral("Linked Order"), QStringLiteral("Order Total")});
    for (const QJsonValue &v : transactions) {
        const QJsonObject t = v.toObject();
        const auto total = CustomerRecord::linkedOrderTotal(t);
        csv.add({localText(CustomerRecord::transactionDate(t), QStringLiteral("yyyy-MM-dd HH:mm")),
                 CustomerRecord::transactionTypeInfo(t).label, Csv::amount(asDouble(t.value(QLatin1String("amount")))),
                 CustomerRecord::hasLinkedOrder(t) ? CustomerRecord::linkedOrderShortId(t) : QString(),
                 total ? Csv::amount(*total) : QString()});
    }
    return csv.bytes();
}

QCoro::Task<void> CustomerDetailModel::exportLedgerAsync()
{
    if (m_exporting || !m_holder || m_customerId.isEmpty())
        co_return;
    // What the Transactions tab shows: a reload that failed would leave an empty list behind
    // and the file would wrongly say the customer has no movements.
    m_exporting = true;
    emit exportingChanged();
    QString error;
    const QString name = profile().value(QStringLiteral("name")).toString();
    const auto path = SaveFolder::save(documentsFolder(), QStringLiteral("Ledger %1 %2").arg(name, now().toString(QStringLiteral("yyyy-MM-dd"))),
                                       QStringLiteral(".csv"), ledgerCsv(m_holder->customerTransactions()), &error);
    m_exporting = false;
    emit exportingChanged();
    if (!m_messages)
        co_return;
    if (path)
        m_messages->show(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(*path)), MessageBar::Kind::Success, 6000);
    else
        m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
}

