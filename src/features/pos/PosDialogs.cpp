#include "store/SaleQueue.h"
#include "pos/PosDialogs.h"
#include "errors/AppException.h"
#include "format/Formatters.h"
#include "models/CustomerRecord.h"
#include "models/PosModels.h"
#include "models/SaleOrderRecord.h"
#include "models/UpiLink.h"
#include "pos/CartProvider.h"
#include "pos/ReceiptEscPos.h"
#include "print/RawPrinter.h"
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

namespace {
qint64 typedPaise(const QString &text)
{
    bool ok = false;
    const double typed = text.trimmed().toDouble(&ok);
    return ok ? std::max<qint64>(0, Amounts::toPaise(typed)) : 0;
}

// Whole rupees without a point, anything else with its paise.
QString amountFieldText(qint64 paise)
{
    return Amounts::fixedAmountText(Amounts::fromPaise(paise), paise % 100 == 0 ? 0 : 2);
}

constexpr int kReferenceLength = 64; // the backend keeps no more
} // namespace

int PosPaymentLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QHash<int, QByteArray> PosPaymentLinesModel::roleNames() const
{
    return {{MethodRole, "method"}, {AmountTextRole, "amountText"}, {ReferenceRole, "reference"},
            {ReferenceShownRole, "referenceShown"}, {RemovableRole, "removable"}};
}

QVariant PosPaymentLinesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Line &line = m_lines.at(index.row());
    switch (role) {
    case MethodRole:
        return line.method;
    case AmountTextRole:
        return line.amountText;
    case ReferenceRole:
        return line.reference;
    case ReferenceShownRole:
        return line.method != QLatin1String("Cash");
    case RemovableRole:
        return m_lines.size() > 1;
    }
    return {};
}

void PosPaymentLinesModel::append(Line line)
{
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(std::move(line));
    endInsertRows();
    if (row == 1) // the first line became removable
        emit dataChanged(index(0), index(0), {RemovableRole});
}

void PosPaymentLinesModel::remove(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    if (m_lines.size() == 1)
        emit dataChanged(index(0), index(0), {RemovableRole});
}

void PosPaymentLinesModel::set(int row, Line line)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines[row] = std::move(line);
    emit dataChanged(index(row), index(row));
}

PosCheckoutModel::PosCheckoutModel(CartProvider *cart, QObject *parent)
    : QObject(parent), m_cart(cart), m_lines(new PosPaymentLinesModel(this))
{
    m_lines->append({QStringLiteral("Cash"), cart ? Amounts::fixedAmountText(cart->total(), 0) : QStringLiteral("0"), {}});
    if (cart)
        connect(cart, &CartProvider::changed, this, &PosCheckoutModel::changed);
}

CartProvider *PosCheckoutModel::cart() const
{
    return m_cart;
}

void PosCheckoutModel::setUpi(const ShopDetails &shop, const QString &note)
{
    m_upiId = shop.upiId.trimmed();
    m_payeeName = UpiLink::payeeName(shop);
    m_note = note;
    emit changed();
}

void PosCheckoutModel::setCurrentLine(int row)
{
    row = qBound(0, row, m_lines->rowCount() - 1);
    if (row == m_current)
        return;
    m_current = row;
    emit changed();
}

void PosCheckoutModel::setLineMethod(int row, const QString &method)
{
    if (row < 0 || row >= m_lines->rowCount() || !paymentMethods().contains(method))
        return;
    PosPaymentLinesModel::Line line = m_lines->lines().at(row);
    if (line.method == method)
        return;
    line.method = method;
    if (method == QLatin1String("Cash"))
        line.reference.clear(); // cash has no slip or transaction id
    m_lines->set(row, line);
    emit changed();
}

void PosCheckoutModel::stepLineMethod(int row, int delta)
{
    if (row < 0 || row >= m_lines->rowCount())
        return;
    const QStringList methods = paymentMethods();
    const qsizetype at = methods.indexOf(m_lines->lines().at(row).method);
    setLineMethod(row, methods.at(qBound<qsizetype>(0, at + delta, methods.size() - 1)));
}

void PosCheckoutModel::setLineAmount(int row, const QString &text)
{
    if (row < 0 || row >= m_lines->rowCount() || m_lines->lines().at(row).amountText == text)
        return;
    PosPaymentLinesModel::Line line = m_lines->lines().at(row);
    line.amountText = text;
    m_lines->set(row, line);
    emit changed();
}

void PosCheckoutModel::setLineReference(int row, const QString &text)
{
    if (row < 0 || row >= m_lines->rowCount())
        return;
    PosPaymentLinesModel::Line line = m_lines->lines().at(row);
    const QString kept = text.left(kReferenceLength);
    if (line.reference == kept || line.method == QLatin1String("Cash"))
        return;
    line.reference = kept;
    m_lines->set(row, line);
    emit changed();
}

int PosCheckoutModel::addLine()
{
    if (!canAddLine())
        return -1;
    qint64 typed = 0;
    QStringList used;
    for (const auto &line : m_lines->lines()) {
        typed += typedPaise(line.amountText);
        used << line.method;
    }
    QString method = QStringLiteral("Cash");
    for (const QString &m : paymentMethods()) {
        if (!used.contains(m)) {
            method = m;
            break;
        }
    }
    m_lines->append({method, amountFieldText(std::max<qint64>(0, duePaise() - typed)), {}});
    m_current = m_lines->rowCount() - 1;
    emit changed();
    return m_current;
}

void PosCheckoutModel::removeLine(int row)
{
    if (m_lines->rowCount() < 2 || row < 0 || row >= m_lines->rowCount())
        return;
    m_lines->remove(row);
    m_current = qBound(0, m_current >= row ? m_current - 1 : m_current, m_lines->rowCount() - 1);
    emit changed();
}

void PosCheckoutModel::setGiveChange(bool on)
{
    if (on == m_giveChange)
        return;
    m_giveChange = on;
    emit changed();
}

void PosCheckoutModel::setUseWallet(bool on)
{
    m_useWallet = on;
    const double total = m_cart ? m_cart->total() : 0;
    qint64 others = 0;
    for (qsizetype i = 1; i < m_lines->lines().size(); ++i)
        others += typedPaise(m_lines->lines().at(i).amountText);
    // With one line, the whole rupees left after the wallet; other lines keep what they hold.
    const qint64 left = std::max<qint64>(0, Amounts::toPaise(total) - Amounts::Checkout::walletPaise(total, customerCredit(), on) - others);
    PosPaymentLinesModel::Line first = m_lines->lines().first();
    first.amountText = others == 0 ? Amounts::Checkout::receivedText(total, customerCredit(), on)
                                   : Amounts::fixedAmountText(Amounts::fromPaise(left), 0);
    m_lines->set(0, first);
    emit changed();
}

std::optional<double> PosCheckoutModel::customerCredit() const
{
    if (!m_cart || !m_cart->customer())
        return std::nullopt;
    return m_cart->customer()->creditBalance;
}

SplitTender::Excess PosCheckoutModel::excessMode() const
{
    return !hasCustomer() || m_giveChange ? SplitTender::Excess::Change : SplitTender::Excess::Wallet;
}

qint64 PosCheckoutModel::duePaise() const
{
    const double total = m_cart ? m_cart->total() : 0;
    return std::max<qint64>(0, Amounts::toPaise(total)) - Amounts::Checkout::walletPaise(total, customerCredit(), m_useWallet);
}

SplitTender::Settled PosCheckoutModel::tender() const
{
    QList<SplitTender::Entry> entries;
    for (const auto &line : m_lines->lines())
        entries.append({line.method, typedPaise(line.amountText), line.reference});
    return SplitTender::settle(entries, duePaise(), excessMode());
}

Amounts::Checkout PosCheckoutModel::figures() const
{
    return Amounts::Checkout::ofPaid(m_cart ? m_cart->total() : 0, customerCredit(), tender().paidPaise, m_useWallet);
}

QString PosCheckoutModel::excessText() const
{
    const SplitTender::Settled t = tender();
    if (!t.error.isEmpty() || t.excessPaise <= 0)
        return {};
    const QString amount = rupees(Amounts::fromPaise(t.excessPaise));
    return t.changePaise > 0 ? QStringLiteral("Change ") + amount : amount + QStringLiteral(" to wallet");
}

int PosCheckoutModel::qrRow() const
{
    const auto &lines = m_lines->lines();
    if (m_current >= 0 && m_current < lines.size() && lines.at(m_current).method == QLatin1String("Online"))
        return m_current;
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).method == QLatin1String("Online"))
            return int(i);
    return -1;
}

QString PosCheckoutModel::qrLink() const
{
    const int row = qrRow();
    if (row < 0)
        return {};
    return UpiLink::payLink(m_upiId, m_payeeName, typedPaise(m_lines->lines().at(row).amountText), m_note);
}

QString PosCheckoutModel::qrCaption() const
{
    const int row = qrRow();
    if (row < 0 || qrLink().isEmpty())
        return {};
    return QStringLiteral("Scan to pay %1 by UPI to %2")
        .arg(rupees(Amounts::fromPaise(typedPaise(m_lines->lines().at(row).amountText))), m_upiId);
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

void PosReceiptModel::setDirectPrinter(std::shared_ptr<RawPrinter> printer, bool openDrawer)
{
    m_direct = std::move(printer);
    m_drawerPending = m_direct && openDrawer;
    emit printChanged();
}

QString PosReceiptModel::printLabel() const
{
    return m_direct && m_tried ? QStringLiteral("Print again") : QStringLiteral("Print");
}

void PosReceiptModel::print()
{
    if (m_direct) {
        if (m_sending)
            return;
        m_sending = true;
        m_tried = true;
        emit printChanged();
        const bool withDrawer = m_drawerPending;
        const QByteArray job = ReceiptEscPos::render(m_receipt, m_direct->settings().format(), withDrawer);
        // The job outlives the dialog: a receipt closed at once still prints, and says so.
        [](QPointer<PosReceiptModel> self, std::shared_ptr<RawPrinter> printer, QByteArray job, bool withDrawer,
           QPointer<MessageBar> messages, QString name) -> QCoro::Task<void> {
            QString problem;
            try {
                co_await printer->send(job, name);
            } catch (const std::exception &e) {
                problem = errorText(e);
            }
            if (messages && !problem.isEmpty())
                messages->show(QStringLiteral("The sale is saved, but the receipt did not print: ") + problem,
                               MessageBar::Kind::Error, 8000);
            if (!self)
                co_return;
            self->m_sending = false;
            self->m_problem = problem;
            if (problem.isEmpty() && withDrawer)
                self->m_drawerPending = false;
            emit self->printChanged();
        }(this, m_direct, job, withDrawer, m_messages, QStringLiteral("Receipt ") + m_receipt.orderId);
        return;
    }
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
