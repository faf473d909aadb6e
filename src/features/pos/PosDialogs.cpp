#include "store/SaleQueue.h"
#include "pos/PosDialogs.h"
#include "errors/AppException.h"
#include "format/Formatters.h"
#include "models/CustomerRecord.h"
#include "models/PosModels.h"
#include "models/SaleOrderRecord.h"
#include "pos/CartProvider.h"
#include "providers/CustomerProvider.h"
#include "services/OrderedJson.h"
#include "shell/MessageBar.h"
#include <cmath>

namespace {
QString rupees(double value, int decimals = 2)
{
    return QStringLiteral("₹") + Amounts::fixedAmountText(value, decimals);
}
} // namespace

// --- checkout ---

PosCheckoutModel::PosCheckoutModel(CartProvider *cart, QObject *parent) : QObject(parent), m_cart(cart)
{
    m_received = cart ? Amounts::fixedAmountText(cart->total(), 0) : QStringLiteral("0");
    if (cart)
        connect(cart, &CartProvider::changed, this, &PosCheckoutModel::changed);
}

CartProvider *PosCheckoutModel::cart() const
{
    return m_cart;
}

void PosCheckoutModel::setPaymentMethod(const QString &method)
{
    if (!paymentMethods().contains(method) || method == m_method)
        return;
    m_method = method;
    emit changed();
}

void PosCheckoutModel::setUseWallet(bool on)
{
    m_useWallet = on;
    m_received = Amounts::Checkout::receivedText(m_cart ? m_cart->total() : 0, customerCredit(), on);
    emit changed();
}

void PosCheckoutModel::setReceivedText(const QString &text)
{
    if (text == m_received)
        return;
    m_received = text;
    emit changed();
}

std::optional<double> PosCheckoutModel::customerCredit() const
{
    if (!m_cart || !m_cart->customer())
        return std::nullopt;
    return m_cart->customer()->creditBalance;
}

Amounts::Checkout PosCheckoutModel::figures() const
{
    return Amounts::Checkout::of(m_cart ? m_cart->total() : 0, customerCredit(), m_received, m_useWallet);
}

int PosCheckoutModel::lineCount() const { return m_cart ? m_cart->lineCount() : 0; }
bool PosCheckoutModel::hasCustomer() const { return customerCredit().has_value(); }
QString PosCheckoutModel::customerName() const { return m_cart && m_cart->customer() ? m_cart->customer()->name : QString(); }
double PosCheckoutModel::credit() const { return customerCredit().value_or(0); }
QString PosCheckoutModel::totalText() const { return rupees(figures().total); }

void PosCheckoutModel::setOffline(bool offline)
{
    if (offline == m_offline)
        return;
    m_offline = offline;
    emit changed();
}

QString PosCheckoutModel::offlineNote() const
{
    if (!m_offline)
        return {};
    if (figures().walletUsed > 0)
        return OfflineSale::kWalletNeedsServer;
    return QStringLiteral("Offline: this sale is kept on this computer and sent when the server answers again.");
}

QString PosCheckoutModel::walletNote() const
{
    const double c = credit();
    if (c > 0)
        return QStringLiteral("Wallet Balance: ") + rupees(c);
    if (c < 0)
        return QStringLiteral("Current Debt: ") + rupees(-c);
    return {};
}

QString PosCheckoutModel::customerHint() const
{
    return customerNeeded() ? QStringLiteral("Select a customer to create this order with pending payment.")
                            : QStringLiteral("Walk-in customer will be used for a fully paid order.");
}

void PosCheckoutModel::stepPaymentMethod(int delta)
{
    const QStringList methods = paymentMethods();
    const qsizetype at = methods.indexOf(m_method);
    setPaymentMethod(methods.at(qBound<qsizetype>(0, at + delta, methods.size() - 1)));
}

QString PosCheckoutModel::availableText() const { return QStringLiteral("Available: ") + rupees(figures().available); }
QString PosCheckoutModel::walletUsedText() const { return QStringLiteral("- ") + rupees(figures().walletUsed); }
QString PosCheckoutModel::paidText() const { return QStringLiteral("- ") + rupees(figures().paid); }
QString PosCheckoutModel::roundOffText() const { return QStringLiteral("- ") + rupees(figures().roundOff); }
QString PosCheckoutModel::balanceText() const { return rupees(figures().balance, 0); }

// --- customer search ---

PosCustomerSearchModel::PosCustomerSearchModel(CustomerProvider *customers, std::optional<QString> userId, QObject *parent)
    : QAbstractListModel(parent), m_customers(customers), m_userId(std::move(userId))
{
    if (customers)
        connect(customers, &CustomerProvider::changed, this, &PosCustomerSearchModel::follow);
    follow();
}

int PosCustomerSearchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> PosCustomerSearchModel::roleNames() const
{
    return {{NameRole, "name"}, {LetterRole, "letter"}, {MobileRole, "mobile"},
            {CreditTextRole, "creditText"}, {CreditSignRole, "creditSign"}, {RecordRole, "record"}};
}

QPair<QString, int> PosCustomerSearchModel::creditText(double credit)
{
    if (credit > 0)
        return {rupees(credit), 1};
    if (credit < 0)
        return {rupees(-credit), -1};
    return {QStringLiteral("₹0.00"), 0};
}

QVariant PosCustomerSearchModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject c = m_rows.at(index.row()).toObject();
    const QString name = CustomerRecord::name(c);
    switch (role) {
    case NameRole:
        return name;
    case LetterRole:
        return name.isEmpty() ? QString() : name.left(1).toUpper();
    case MobileRole:
        return CustomerRecord::mobile(c);
    case CreditTextRole:
        return creditText(PosCustomer::fromMap(c).creditBalance).first;
    case CreditSignRole:
        return creditText(PosCustomer::fromMap(c).creditBalance).second;
    case RecordRole:
        return c.toVariantMap();
    }
    return {};
}

QVariantMap PosCustomerSearchModel::recordAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).toObject().toVariantMap() : QVariantMap();
}

void PosCustomerSearchModel::follow()
{
    beginResetModel();
    m_rows = m_customers ? m_customers->customers() : QJsonArray();
    endResetModel();
    resetCurrent();
    emit changed();
}

void PosCustomerSearchModel::resetCurrent()
{
    m_current = !m_rows.isEmpty() ? 0 : addNewShown() ? -1 : 0;
}

void PosCustomerSearchModel::moveCurrent(int delta)
{
    const int first = addNewShown() ? -1 : 0;
    const int last = qMax(first, count() - 1);
    const int to = qBound(first, m_current + delta, last);
    if (to == m_current)
        return;
    m_current = to;
    emit changed();
}

QVariantMap PosCustomerSearchModel::currentChoice() const
{
    if (m_current < 0 && addNewShown())
        return {{QStringLiteral("addNew"), m_text.trimmed()}};
    if (m_current >= 0 && m_current < count())
        return {{QStringLiteral("select"), recordAt(m_current)}};
    return {};
}

void PosCustomerSearchModel::start()
{
    search(QString());
}

void PosCustomerSearchModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    resetCurrent();
    emit textChanged();
    emit changed();
    if (text.isEmpty())
        search(QString());
    else if (text.size() > 3)
        search(text);
}

void PosCustomerSearchModel::search(const QString &keyword)
{
    if (m_customers)
        m_customers->searchCustomers(keyword, m_userId); // never raises
}

bool PosCustomerSearchModel::loading() const
{
    return m_customers && m_customers->isLoading();
}

bool PosCustomerSearchModel::addNewShown() const
{
    const QString query = m_text.trimmed();
    if (query.isEmpty())
        return false;
    for (const QJsonValue &v : m_rows)
        if (CustomerRecord::name(v.toObject()).toLower() == query.toLower())
            return false;
    return true;
}

QString PosCustomerSearchModel::addNewTitle() const
{
    return QStringLiteral("Add New: \"%1\"").arg(m_text.trimmed());
}

bool PosCustomerSearchModel::emptyShown() const
{
    return !loading() && m_rows.isEmpty() && !addNewShown();
}

// --- add customer ---

PosAddCustomerModel::PosAddCustomerModel(CustomerProvider *customers, MessageBar *messages,
                                         std::optional<QString> userId, QString initialName, QObject *parent)
    : QObject(parent), m_customers(customers), m_messages(messages), m_userId(std::move(userId)),
      m_name(std::move(initialName))
{
}

QCoro::Task<void> PosAddCustomerModel::saveAsync()
{
    if (m_name.isEmpty() || m_saving || !m_customers)
        co_return;
    const QPointer<PosAddCustomerModel> self(this);
    m_saving = true;
    emit changed();
    OrderedJson payload;
    payload.add(QStringLiteral("name"), m_name).add(QStringLiteral("mobile"), m_mobile);
    if (m_userId)
        payload.add(QStringLiteral("userId"), *m_userId);
    try {
        const QJsonValue created = co_await m_customers->createCustomer(payload);
        if (!self)
            co_return;
        const QJsonObject record = created.toObject();
        if (m_messages)
            m_messages->show(QStringLiteral("Added %1").arg(CustomerRecord::name(record)),
                             MessageBar::Kind::Success, 1000);
        emit saved(record.toVariantMap());
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_saving = false;
        emit changed();
        if (m_messages)
            m_messages->show(QStringLiteral("Error: ") + errorText(e), MessageBar::Kind::Error);
    }
}

// --- hold ---

PosHoldModel::PosHoldModel(QString reference, Action action, QObject *parent)
    : QObject(parent), m_reference(std::move(reference)), m_action(std::move(action))
{
}

QCoro::Task<void> PosHoldModel::holdAsync()
{
    if (m_saving)
        co_return;
    const QPointer<PosHoldModel> self(this);
    m_saving = true;
    emit changed();
    const bool ok = co_await m_action(m_reference);
    if (!self)
        co_return;
    m_saving = false;
    emit changed();
    if (ok)
        emit held();
}

// --- held orders ---

PosHeldOrdersModel::PosHeldOrdersModel(Loader loader, std::function<QDateTime()> now, QObject *parent)
    : QAbstractListModel(parent), m_loader(std::move(loader)), m_now(std::move(now))
{
}

int PosHeldOrdersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_orders.size());
}

QHash<int, QByteArray> PosHeldOrdersModel::roleNames() const
{
    return {{NumberRole, "number"}, {BuyerRole, "buyer"}, {SubtitleRole, "subtitle"}, {TotalTextRole, "totalText"}};
}

QVariant PosHeldOrdersModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject order = m_orders.at(index.row()).toObject();
    const QDateTime now = m_now();
    switch (role) {
    case NumberRole:
        return QStringLiteral("#%1").arg(m_orders.size() - index.row());
    case BuyerRole:
        return SaleOrderRecord::customerName(order);
    case SubtitleRole:
        return QStringLiteral("%1 • %2 items")
            .arg(SaleReceipt::timeAgo(SaleOrderRecord::createdAt(order, now), now))
            .arg(SaleOrderRecord::itemCount(order));
    case TotalTextRole:
        return QStringLiteral("₹") + SaleOrderRecord::totalPriceAsSent(order);
    }
    return {};
}

QVariantMap PosHeldOrdersModel::orderAt(int row) const
{
    return row >= 0 && row < m_orders.size() ? m_orders.at(row).toObject().toVariantMap() : QVariantMap();
}

QCoro::Task<void> PosHeldOrdersModel::loadAsync()
{
    const QPointer<PosHeldOrdersModel> self(this);
    m_loading = true;
    m_error.clear();
    emit changed();
    QJsonArray orders;
    QString error;
    try {
        orders = co_await m_loader();
    } catch (const std::exception &e) {
        error = QStringLiteral("Error: ") + errorText(e);
    }
    if (!self)
        co_return;
    beginResetModel();
    m_orders = orders;
    endResetModel();
    m_loading = false;
    m_error = error;
    emit changed();
}

// --- phone prompt ---

QString PosPhonePromptModel::submit()
{
    const std::optional<QString> phone = Formatters::validateAndNormalizePhone(m_text);
    if (!phone) {
        m_error = QStringLiteral("Enter a valid mobile number");
        emit changed();
        return {};
    }
    return *phone;
}

// --- receipt ---

PosReceiptModel::PosReceiptModel(SaleReceipt::Receipt receipt, MessageBar *messages, ReceiptPrinter::Settings printing,
                                 QObject *parent)
    : QObject(parent), m_receipt(std::move(receipt)), m_messages(messages), m_printing(std::move(printing))
{
}

void PosReceiptModel::print()
{
    auto *printer = new ReceiptPrinter(m_printing, this);
    const QPointer<MessageBar> messages = m_messages;
    connect(printer, &ReceiptPrinter::finished, this, [printer, messages](const QString &error) {
        if (messages)
            messages->show(error.isEmpty() ? QStringLiteral("Receipt sent to the printer") : error,
                           error.isEmpty() ? MessageBar::Kind::Success : MessageBar::Kind::Error);
        printer->deleteLater();
    });
    connect(printer, &ReceiptPrinter::cancelled, printer, &QObject::deleteLater);
    printer->printReceipt(m_receipt);
}

// --- discount ---

std::optional<PosDiscount::Choice> PosDiscount::parse(const QString &text)
{
    QString t = text.trimmed();
    const bool percent = t.endsWith(QLatin1Char('%'));
    if (percent)
        t.chop(1);
    bool ok = false;
    const double value = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return Choice{percent, value};
}
