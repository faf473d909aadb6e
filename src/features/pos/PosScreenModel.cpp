#include "pos/PosScreenModel.h"
#include "errors/AppException.h"
#include "shell/Pages.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "pos/CartLinesModel.h"
#include "pos/CategoryStripModel.h"
#include "pos/TillCardsModel.h"
#include "pos/TillLayout.h"
#include "models/CustomerRecord.h"
#include "models/JsonRead.h"
#include "models/ProductRecord.h"
#include "models/SaleOrderRecord.h"
#include "models/UpiLink.h"
#include "receipts/SaleReceipt.h"
#include "pos/ReceiptEscPos.h"
#include "print/RawPrinter.h"
#include "platform/Platform.h"
#include "pos/PosDialogs.h"
#include "providers/AuthProvider.h"
#include "pos/CartProvider.h"
#include "providers/CustomerProvider.h"
#include "providers/OrderProvider.h"
#include "pos/TillCatalogueView.h"
#include "providers/ProductProvider.h"
#include "services/OrderedJson.h"
#include "pos/TillDialogs.h"
#include "shell/DialogHost.h"
#include "shell/DialogModel.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include "shell/ConnectionStatus.h"
#include "store/SaleQueue.h"
#include <QSet>
#include <QUuid>
#include <cmath>

namespace {
// Whether every product of a held order's lines is in the loaded catalogue.
bool catalogueHolds(const CatalogueIndex &catalogue, const QJsonObject &order)
{
    const QStringList ids = SaleOrderRecord::itemProductIds(order);
    QSet<QString> wanted(ids.cbegin(), ids.cend());
    for (int i = 0; i < catalogue.size() && !wanted.isEmpty(); ++i)
        wanted.remove(catalogue.id(i));
    return wanted.isEmpty();
}

// The products a held order's lines name, as the till sells them: the first of each id the
// till can sell, in catalogue order.
QList<PosProduct> productsOf(const CatalogueIndex &catalogue, const QJsonObject &order)
{
    const QStringList ids = SaleOrderRecord::itemProductIds(order);
    QSet<QString> wanted(ids.cbegin(), ids.cend());
    QList<PosProduct> out;
    for (int i = 0; i < catalogue.size() && !wanted.isEmpty(); ++i) {
        if (catalogue.sellable(i) && wanted.remove(catalogue.id(i)))
            out.append(catalogue.product(i));
    }
    return out;
}

} // namespace

class PosScreenModel::FlowGuard {
public:
    explicit FlowGuard(PosScreenModel *model) : m_model(model) { model->m_flowRunning = true; }
    ~FlowGuard() { if (m_model) m_model->m_flowRunning = false; }
private:
    QPointer<PosScreenModel> m_model;
};

PosScreenModel::PosScreenModel(QObject *parent)
    : ScreenModel(parent), m_cart(new CartProvider(this)), m_controller(new TillCatalogueView(this)),
      m_cartLines(new CartLinesModel(m_cart, this))
{
    connect(m_cart, &CartProvider::changed, this, [this] {
        if (m_selectedLine >= m_cart->lineCount())
            setSelectedLine(m_cart->lineCount() - 1);
        emit cartSummaryChanged();
    });
}

PosScreenModel::~PosScreenModel()
{
    // The views over the cart and controller go first.
    delete m_rows;
    delete m_grid;
    delete m_categories;
    delete m_cartLines;
}

void PosScreenModel::setProducts(ProductProvider *products)
{
    delete m_rows;
    delete m_grid;
    delete m_categories;
    m_products = products;
    m_cartLines->setProducts(products);
    m_grid = new TillCardsModel(m_controller, products, m_cart, this);
    m_rows = m_grid->makeDrawnRows(this);
    m_categories = new CategoryStripModel(m_controller, products, this);
    emit changed();
}

void PosScreenModel::setCustomers(CustomerProvider *customers)
{
    m_customers = customers;
}

void PosScreenModel::setOrders(OrderProvider *orders)
{
    m_orders = orders;
}

void PosScreenModel::setAuth(AuthProvider *auth)
{
    m_auth = auth;
}

void PosScreenModel::setDirectPrinter(std::shared_ptr<RawPrinter> printer)
{
    m_direct = printer && printer->settings().direct() ? std::move(printer) : nullptr;
    emit changed();
}

bool PosScreenModel::drawerAvailable() const
{
    return m_direct && m_direct->settings().opensDrawer();
}

QCoro::Task<void> PosScreenModel::openDrawerFlow()
{
    if (!drawerAvailable()) {
        showError(QStringLiteral("No cash drawer is set up: the owner turns it on in Settings, under Printer"));
        co_return;
    }
    if (m_openingDrawer)
        co_return;
    m_openingDrawer = true;
    const QPointer<PosScreenModel> self(this);
    const std::shared_ptr<RawPrinter> printer = m_direct;
    EscPos::Document pulse(printer->settings().format());
    pulse.openDrawer();
    QString problem;
    try {
        co_await printer->send(pulse.bytes(), QStringLiteral("Cash drawer"));
    } catch (const std::exception &e) {
        problem = errorText(e);
    }
    if (!self)
        co_return;
    m_openingDrawer = false;
    if (!problem.isEmpty()) {
        showError(QStringLiteral("The drawer did not open: ") + problem);
        co_return;
    }
    showSnackbar(QStringLiteral("Drawer opened (no sale)"), MessageBar::Kind::Info);
    emit noSale(now());
}

void PosScreenModel::setSaleQueue(SaleQueue *queue)
{
    if (m_queue)
        disconnect(m_queue, nullptr, this, nullptr);
    m_queue = queue;
    if (!queue)
        return;
    // Booked sales are in the backend's stock figures now: fetched again once the round ends.
    connect(queue, &SaleQueue::booked, this, [this] { m_bookedWhileOpen = true; });
    connect(queue, &SaleQueue::changed, this, [this] {
        if (m_bookedWhileOpen && m_queue && !m_queue->isSending()) {
            m_bookedWhileOpen = false;
            refreshCatalogue();
        }
    });
}

void PosScreenModel::setConnection(ConnectionStatus *connection)
{
    m_connection = connection;
}

bool PosScreenModel::knownOffline() const
{
    if (!m_connection)
        return false;
    const ConnectionStatus::State state = m_connection->state();
    return state == ConnectionStatus::State::Offline || state == ConnectionStatus::State::ServerDown;
}

void PosScreenModel::applyWaitingSales()
{
    if (m_products && m_queue) {
        const QHash<QString, qint64> waiting = m_queue->waitingQuantities();
        if (!waiting.isEmpty())
            m_products->recordSold(waiting);
    }
}

void PosScreenModel::contextChanged()
{
    m_till = m_dialogs ? std::make_unique<TillDialogHost>(m_dialogs) : nullptr;
}

ProductProvider *PosScreenModel::products() const
{
    return m_products;
}

std::optional<QString> PosScreenModel::userId() const
{
    return m_auth ? m_auth->userId() : std::nullopt;
}

void PosScreenModel::showSnackbar(const QString &text, MessageBar::Kind kind)
{
    // One second each, the newest replacing the one before: five "Out of Stock" taps are
    // one message, not twenty seconds of them.
    if (m_messages)
        m_messages->show(text, kind, 1000, true);
}

void PosScreenModel::showError(const QString &text)
{
    showSnackbar(text, MessageBar::Kind::Error);
}

void PosScreenModel::showFailure(const std::exception &e, const QString &prefix)
{
    // A refused session says so once, through the sign-out; the till adds nothing to it.
    if (!isSessionRejection(e))
        showError(prefix + errorText(e));
}

void PosScreenModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void PosScreenModel::setSelectedLine(int line)
{
    line = qBound(-1, line, m_cart->lineCount() - 1);
    if (line == m_selectedLine)
        return;
    m_selectedLine = line;
    emit selectedLineChanged();
}

QString PosScreenModel::cartSummary() const
{
    return QStringLiteral("Cart • %1 items • ₹%2").arg(m_cart->lineCount()).arg(Amounts::fixedAmountText(m_cart->total(), 2));
}

QString PosScreenModel::roundOffText() const
{
    const qint64 paise = Amounts::toPaise(m_cart->total());
    const qint64 fraction = paise >= 0 ? paise % 100 : 0;
    return fraction > 0 ? QStringLiteral("- ₹") + Amounts::fixedAmountText(Amounts::fromPaise(fraction), 2) : QString();
}

QCoro::Task<void> PosScreenModel::startAsync()
{
    continueSeries(); // on its own: the till does not wait for it
    if (!m_products)
        co_return;
    const QPointer<PosScreenModel> self(this);
    const QPointer<ProductProvider> products = m_products;
    const std::optional<QString> user = userId();
    // Categories load beside the products, not before them.
    if (user) {
        [](QPointer<PosScreenModel> self, QPointer<ProductProvider> products, QString user) -> QCoro::Task<void> {
            try {
                co_await products->fetchCategories(user);
            } catch (const std::exception &e) {
                if (self)
                    self->showFailure(e);
            }
        }(self, products, *user);
    }
    bool fromDisk = false;
    try {
        // The catalogue saved on this machine shows at once; the backend's replaces it in one
        // swap when all of it is in.
        fromDisk = co_await products->openFromDisk();
        if (!self || !products)
            co_return;
        if (fromDisk) {
            // Sales still waiting in the queue left the shop: the saved stock goes down by them.
            applyWaitingSales();
            co_await products->fetchAllPages(user, true);
        } else {
            co_await products->fetchProducts(true, user);
            if (!self || !products)
                co_return;
            // The first page is on screen; the rest of the catalogue follows in the background.
            co_await products->fetchAllPages(user);
        }
        if (!self)
            co_return;
        applyWaitingSales();
        if (m_customers)
            m_customers->keepBookOnDisk(user);
    } catch (const NetworkException &e) {
        // Selling from the saved catalogue: the banner already says the backend is out of reach.
        if (self && !fromDisk)
            showFailure(e);
    } catch (const ServerException &e) {
        if (self && !fromDisk)
            showFailure(e);
    } catch (const std::exception &e) {
        if (self)
            showFailure(e);
    }
}

bool PosScreenModel::addToCart(int gridRow)
{
    if (!m_grid || gridRow < 0 || gridRow >= m_grid->rowCount())
        return false;
    const QString message = m_cart->addItem(m_grid->productAt(gridRow));
    if (!message.isEmpty()) {
        showError(message);
        return false;
    }
    return true;
}

bool PosScreenModel::addByCode(const QString &typed)
{
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return false;
    if (const int entry = m_products ? m_products->catalogue().findSellable(code) : -1; entry >= 0) {
        const QString message = m_cart->addItem(m_products->catalogue().product(entry));
        if (!message.isEmpty()) {
            showError(message);
            return false;
        }
        return true;
    }
    showError(QStringLiteral("No product with code %1").arg(code));
    return false;
}

void PosScreenModel::changeSelectedQuantity(int delta)
{
    if (m_selectedLine >= 0 && m_selectedLine < m_cart->lineCount())
        m_cart->updateQty(m_selectedLine, delta);
}

void PosScreenModel::removeSelectedLine()
{
    if (m_selectedLine >= 0 && m_selectedLine < m_cart->lineCount())
        m_cart->removeItem(m_selectedLine);
}

QString PosScreenModel::discountFieldText(double value)
{
    if (!(value > 0))
        return {};
    return Amounts::fixedAmountText(value, value == std::floor(value) ? 0 : 2);
}

QString PosScreenModel::amount(double value, int decimals)
{
    return Amounts::fixedAmountText(value, decimals);
}

void PosScreenModel::applyDiscountText(bool percent, const QString &text)
{
    m_cart->applyDiscount(percent, JsonRead::decimalFromText(text.trimmed()).value_or(0));
    if (!m_messages)
        return;
    const double v = m_cart->discountValue();
    m_messages->show(percent ? QStringLiteral("Discount applied: %1%").arg(Amounts::fixedAmountText(v, 0))
                             : QStringLiteral("Discount applied: ₹%1").arg(Amounts::fixedAmountText(v, 2)),
                     MessageBar::Kind::Info, 4000);
}

void PosScreenModel::openCustomers()
{
    if (m_navigator)
        m_navigator->push(Page::CustomerList);
}

bool PosScreenModel::customersAvailable() const
{
    return m_navigator && m_navigator->hasPage(Page::CustomerList);
}

bool PosScreenModel::isWide(double width)
{
    return TillLayout::isWide(width);
}

void PosScreenModel::close()
{
    if (m_navigator)
        m_navigator->pop();
}

// --- checkout ---

SaleDraft PosScreenModel::saleDraft(QList<SalePayment> payments, double walletUsed, const QString &reference)
{
    SaleDraft sale = m_cart->draft();
    sale.payments = std::move(payments);
    sale.creditUsedPaise = Amounts::toPaise(walletUsed);
    sale.saleReference = reference;
    sale.invoiceNo = invoiceNoFor(reference);
    return sale;
}

std::optional<QJsonObject> PosScreenModel::keepForLater(const SaleDraft &sale, QString *error)
{
    const bool known = m_cart->customer() && !m_cart->customer()->id.isEmpty();
    *error = OfflineSale::refusal(sale, known);
    if (!error->isEmpty())
        return std::nullopt;
    const QDateTime soldAt = now();
    const SaleQueue::Entry entry{sale.heldOrderId ? QueuedSale::Kind::Completion : QueuedSale::Kind::Sale, sale.saleReference,
                                 sale.heldOrderId.value_or(QString()), sale.saleBody(), sale.invoiceNo, soldAt};
    QString why;
    if (!m_queue->enqueue(entry, &why)) {
        *error = QStringLiteral("The sale could not be kept on this computer: ") + why;
        return std::nullopt;
    }
    // The receipt reads the sale as the backend would answer it, without an order id yet.
    QJsonObject order = sale.saleBody().toOrderedJson().toObject();
    order.insert(QStringLiteral("createdAt"), soldAt.toString(Qt::ISODateWithMs));
    return order;
}

bool PosScreenModel::numbersInvoices() const
{
    // The same test as the receipt's: a sale is numbered exactly when its bill is a tax invoice.
    const std::optional<QJsonObject> user = m_auth ? m_auth->user() : std::nullopt;
    return user && TaxInvoice::Seller::fromUser(*user).registered();
}

QString PosScreenModel::invoiceNoFor(const QString &reference)
{
    if (!numbersInvoices())
        return {};
    if (m_numbered.reference != reference || m_numbered.invoiceNo.isEmpty())
        m_numbered = {reference, m_series.take(now().date())};
    return m_numbered.invoiceNo;
}

// Goes on after the highest number the shop already has in today's series (another
// installation of this till, or numbers this machine lost); the till's own count stands
// when the backend cannot be asked.
QCoro::Task<void> PosScreenModel::continueSeries()
{
    if (!m_orders || !numbersInvoices())
        co_return;
    const QPointer<PosScreenModel> self(this);
    const QString prefix = m_series.prefix(now().date());
    try {
        const qint64 last = co_await m_orders->lastInSeries(prefix);
        if (self)
            m_series.continueAfter(prefix, last);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Invoice series not checked: ") + errorText(e);
    }
}

QCoro::Task<void> PosScreenModel::checkoutFlow()
{
    if (m_cart->lineCount() == 0 || m_flowRunning || !m_dialogs || !m_orders)
        co_return;
    FlowGuard guard(this);
    const QPointer<PosScreenModel> self(this);
    DialogModel<PosCheckoutModel> model(new PosCheckoutModel(m_cart, this));
    model->setOffline(knownOffline() && m_queue && m_queue->isOpen());
    // One sale, one reference, for every attempt of this checkout whatever changes in the
    // dialog (payment, amount, a customer chosen after a lost answer): never booked twice.
    const QString reference = m_cart->saleReference();
    if (m_auth)
        model->setUpi(m_auth->shopDetails(), reference);
    for (;;) {
        const TillDialogs::CheckoutAnswer choice = co_await m_till->checkout(model.get());
        if (!self || !model.get())
            co_return;
        if (choice == TillDialogs::CheckoutAnswer::ChooseCustomer) {
            const std::optional<QJsonObject> record = co_await selectCustomer(QString());
            if (self && record) {
                m_cart->setCustomer(PosCustomer::fromMap(*record));
                m_cart->keepSaleReference(reference); // the same sale, now with its customer
            }
            if (!self)
                co_return;
            continue;
        }
        if (choice != TillDialogs::CheckoutAnswer::Complete || m_cart->lineCount() == 0)
            co_return;
        if (!model->canComplete())
            continue;
        const Amounts::Checkout figures = model->figures();
        setBusy(true);
        QJsonObject order;
        QString error;
        bool sessionRefused = false;
        bool unreachable = knownOffline() && m_queue && m_queue->isOpen();
        // An invoice number another till (or a reinstalled one) already used: the series goes
        // on after the shop's last number and the sale is sent again with the next one. A sale
        // refused for anything else booked nothing: its number is given back.
        for (int attempt = 0; !unreachable; ++attempt) {
            bool numberTaken = false;
            try {
                order = co_await m_orders->placeSale(saleDraft(model->payments(), figures.walletUsed, reference));
            } catch (const ApiException &e) {
                error = errorText(e);
                numberTaken = e.status() == 409 && !m_numbered.invoiceNo.isEmpty()
                    && e.message().contains(m_numbered.invoiceNo, Qt::CaseInsensitive);
                if (!numberTaken && e.status() >= 400 && e.status() < 500 && m_numbered.reference == reference) {
                    m_series.giveBack(m_numbered.invoiceNo);
                    m_numbered = {};
                }
                sessionRefused = isSessionRejection(e);
            } catch (const std::exception &e) {
                error = errorText(e);
                sessionRefused = isSessionRejection(e);
                // Not reached, or no answer: the same sale may go to the queue under its reference.
                unreachable = isUnreachable(e);
            }
            if (!self)
                co_return;
            if (!numberTaken || attempt == 3)
                break;
            error.clear();
            co_await continueSeries();
            if (!self)
                co_return;
            m_numbered = {};
        }
        if (!self)
            co_return;
        bool pending = false;
        if (unreachable && m_queue && m_queue->isOpen()) {
            // Written to disk before the receipt shows: a sale that showed one is never lost.
            const std::optional<QJsonObject> kept =
                keepForLater(saleDraft(model->payments(), figures.walletUsed, reference), &error);
            pending = kept.has_value();
            if (kept)
                order = *kept;
        }
        setBusy(false);
        if (sessionRefused)
            co_return; // signing out: no second message, no checkout back over the sign-in
        if (!error.isEmpty()) {
            // The cart is as it was: the cashier may try again with the same entries.
            showError(QStringLiteral("Error: ") + error);
            continue;
        }
        QHash<QString, qint64> sold;
        QHash<QString, TaxInvoice::SoldAs> soldAs;
        const std::optional<PosCustomer> &customer = m_cart->customer();
        const TaxInvoice::Buyer buyer = customer ? TaxInvoice::Buyer{customer->gstin, customer->address} : TaxInvoice::Buyer{};
        for (const PosCartItem &item : m_cart->items()) {
            sold[item.productId] += item.qty;
            soldAs.insert(item.productId, {item.gstRate, item.hsnCode});
        }
        m_numbered = {};
        m_cart->clearCart();
        // The sold products' stock is right at once; the rest follows behind the till, so the
        // next sale need not wait for the whole catalogue.
        if (m_products) {
            m_products->recordSold(sold);
            if (!pending)
                refreshCatalogue();
        }
        showSnackbar(pending ? QStringLiteral("Sale kept on this computer: it is sent when the server answers")
                             : QStringLiteral("Order Placed Successfully!"),
                     MessageBar::Kind::Success);
        co_await receiptFlow(order, buyer, soldAs, pending);
        co_return;
    }
}

void PosScreenModel::refreshCatalogue()
{
    [](QPointer<PosScreenModel> self, QPointer<ProductProvider> products, std::optional<QString> user) -> QCoro::Task<void> {
        if (!products)
            co_return;
        try {
            co_await products->fetchAllPages(user, true);
            if (self)
                self->applyWaitingSales();
        } catch (const std::exception &e) {
            if (self)
                self->showFailure(e);
        }
    }(this, m_products, userId());
}

QCoro::Task<void> PosScreenModel::receiptFlow(QJsonObject order, TaxInvoice::Buyer buyer,
                                              QHash<QString, TaxInvoice::SoldAs> soldAs, bool pending)
{
    const QPointer<PosScreenModel> self(this);
    const std::optional<QJsonObject> user = m_auth ? m_auth->user() : std::nullopt;
    SaleReceipt::Receipt receipt = SaleReceipt::Receipt::of(order, now())
        .withTaxInvoice(TaxInvoice::of(order, TaxInvoice::Seller::fromUser(user.value_or(QJsonObject())), buyer, soldAs))
        .withUpiLink(UpiLink::forReceipt(ShopDetails::of(user.value_or(QJsonObject())), order));
    if (pending) {
        receipt.pendingNote = SaleReceipt::kPendingNote;
        receipt.orderId = QStringLiteral("Given when sent");
    }
    DialogModel<PosReceiptModel> model(new PosReceiptModel(receipt, m_messages, m_printing, this));
    if (m_direct) {
        // Printed as the receipt opens; the drawer opens with it for a sale that took cash.
        model->setDirectPrinter(m_direct, m_direct->settings().opensDrawer() && ReceiptEscPos::takesCash(order));
        model->print();
    }
    const TillDialogs::ReceiptAnswer choice = co_await m_till->receipt(model.get());
    if (!self || choice != TillDialogs::ReceiptAnswer::Share)
        co_return;
    if (pending) {
        // Sharing stores the customer on the booked order: there is none yet.
        showError(QStringLiteral("This sale can be shared once it reaches the server"));
        co_return;
    }
    try {
        co_await shareOnWhatsApp(order, receipt.invoice);
    } catch (...) {
        // The receipt is closed by now: the message bar tells why nothing was sent.
        if (self)
            showError(errorTextWithoutPrefix(std::current_exception()));
    }
}

// --- customers ---

QCoro::Task<std::optional<QJsonObject>> PosScreenModel::selectCustomer(QString fallbackName)
{
    const QPointer<PosScreenModel> self(this);
    DialogModel<PosCustomerSearchModel> search(new PosCustomerSearchModel(m_customers, userId(), this));
    const TillDialogs::CustomerSearchAnswer result = co_await m_till->searchCustomer(search.get());
    if (!self)
        co_return std::nullopt;
    using Kind = TillDialogs::CustomerSearchAnswer::Kind;
    if (result.kind == Kind::Chosen)
        co_return result.customer;
    if (result.kind == Kind::AddNew) {
        // Named first: GCC 12 mishandles a conditional's temporaries inside a co_await.
        const QString initialName = result.typed.isEmpty() ? fallbackName : result.typed;
        co_return co_await addCustomer(initialName);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonObject>> PosScreenModel::addCustomer(QString initialName)
{
    const QPointer<PosScreenModel> self(this);
    DialogModel<PosAddCustomerModel> model(new PosAddCustomerModel(m_customers, m_messages, userId(), initialName, this));
    const std::optional<QJsonObject> made = co_await m_till->addCustomer(model.get());
    if (!self)
        co_return std::nullopt;
    co_return made;
}

QCoro::Task<void> PosScreenModel::chooseCustomerFlow()
{
    if (m_flowRunning || !m_dialogs)
        co_return;
    FlowGuard guard(this);
    const QPointer<PosScreenModel> self(this);
    const std::optional<QJsonObject> record = co_await selectCustomer(QString());
    if (self && record)
        m_cart->setCustomer(PosCustomer::fromMap(*record));
}

// --- discount, hold, held orders ---

QCoro::Task<void> PosScreenModel::discountFlow()
{
    if (m_flowRunning || !m_dialogs)
        co_return;
    FlowGuard guard(this);
    const QPointer<PosScreenModel> self(this);
    const QString text = co_await m_till->discount();
    if (!self || text.isEmpty())
        co_return;
    if (const auto choice = PosDiscount::parse(text))
        applyDiscountText(choice->percent, Amounts::fixedAmountText(choice->value, 2));
}

QCoro::Task<bool> PosScreenModel::holdCart(QString reference)
{
    // Named first: GCC 12 mishandles a conditional's temporaries inside a co_await.
    const QString walkIn = reference.isEmpty() ? QStringLiteral("Walk-in") : reference;
    const QPointer<PosScreenModel> self(this);
    bool unreachable = knownOffline() && m_queue && m_queue->isOpen();
    if (!unreachable) {
        try {
            co_await m_orders->holdSale(m_cart->draft(walkIn));
            co_return bool(self);
        } catch (const std::exception &e) {
            unreachable = isUnreachable(e);
            // The cart stays as it was; the dialog stays open to try again.
            if (self && !(unreachable && m_queue && m_queue->isOpen()))
                showFailure(e, QStringLiteral("Error: "));
        }
    }
    if (!self || !unreachable || !m_queue || !m_queue->isOpen())
        co_return false;
    // Parked on this machine and sent with the waiting sales (under a reference of its own:
    // the cart's goes with its sale when it is completed).
    const SaleDraft draft = m_cart->draft(walkIn);
    QString why;
    if (!m_queue->enqueue({QueuedSale::Kind::Hold, QUuid::createUuid().toString(QUuid::WithoutBraces), QString(),
                           draft.holdBody(), QString(), now()}, &why)) {
        showError(QStringLiteral("Error: ") + why);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> PosScreenModel::holdFlow()
{
    if (m_cart->lineCount() == 0 || m_flowRunning || !m_dialogs || !m_orders)
        co_return;
    FlowGuard guard(this);
    const QPointer<PosScreenModel> self(this);
    const QString reference = m_cart->customer() ? m_cart->customer()->name : QString();
    DialogModel<PosHoldModel> model(new PosHoldModel(reference, [this](QString ref) { return holdCart(std::move(ref)); }, this));
    const TillDialogs::HoldAnswer result = co_await m_till->hold(model.get());
    if (!self || result != TillDialogs::HoldAnswer::Held)
        co_return;
    if (m_messages)
        showSnackbar(QStringLiteral("Order Held"), MessageBar::Kind::Success);
    m_cart->clearCart();
}

QCoro::Task<void> PosScreenModel::heldOrdersFlow()
{
    if (m_flowRunning || !m_dialogs || !m_orders)
        co_return;
    FlowGuard guard(this);
    const QPointer<PosScreenModel> self(this);
    const QPointer<OrderProvider> orders = m_orders;
    for (;;) {
        DialogModel<PosHeldOrdersModel> model(new PosHeldOrdersModel(
            [orders]() -> QCoro::Task<QJsonArray> {
                if (!orders)
                    co_return QJsonArray();
                co_return co_await orders->getHeldOrders();
            },
            [this] { return now(); }, this));
        const TillDialogs::HeldOrdersAnswer result = co_await m_till->heldOrders(model.get());
        if (!self)
            co_return;
        using Kind = TillDialogs::HeldOrdersAnswer::Kind;
        if (result.kind == Kind::Resume) {
            co_await resumeFlow(result.order);
            co_return;
        }
        if (result.kind != Kind::Delete)
            co_return;
        const QJsonObject order = result.order;
        const bool confirmed = co_await m_till->confirm(QStringLiteral("Delete Order?"),
                                                           QStringLiteral("This held order will be permanently deleted."),
                                                           QStringLiteral("Delete"), QStringLiteral("Cancel"));
        if (!self)
            co_return;
        if (confirmed) {
            try {
                co_await m_orders->deleteOrder(SaleOrderRecord::id(order));
                if (self && m_messages)
                    m_messages->show(QStringLiteral("Order deleted"), MessageBar::Kind::Info, 4000);
            } catch (const std::exception &e) {
                if (self)
                    showFailure(e, QStringLiteral("Error: "));
            }
            if (!self)
                co_return;
        }
        // Back to the list, asked for again.
    }
}

QCoro::Task<void> PosScreenModel::resumeFlow(QJsonObject order)
{
    const QPointer<PosScreenModel> self(this);
    if (m_cart->lineCount() > 0) {
        const bool replace = co_await m_till->confirm(QStringLiteral("Replace Cart?"),
                                                         QStringLiteral("Loading this order will clear your current cart. Continue?"),
                                                         QStringLiteral("Replace"), QStringLiteral("Cancel"));
        if (!self || !replace)
            co_return;
    }
    // A line whose product is not loaded yet would come back as a placeholder (another rate,
    // no stock figure): while the catalogue is still coming in, it is awaited first.
    if (m_products && (m_products->isLoadingAll() || m_products->hasMore()) && !catalogueHolds(m_products->catalogue(), order)) {
        setBusy(true);
        std::exception_ptr failure;
        try {
            co_await m_products->fetchAllPages(userId());
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        setBusy(false);
        if (failure) {
            if (!isSessionRejection(failure))
                showError(errorText(failure));
            co_return;
        }
    }
    try {
        m_cart->restoreHeldOrder(order, m_products ? productsOf(m_products->catalogue(), order) : QList<PosProduct>());
    } catch (const std::exception &e) {
        showFailure(e);
        co_return;
    }
    showSnackbar(QStringLiteral("Order Resumed"), MessageBar::Kind::Success);
}

QCoro::Task<void> PosScreenModel::exitFlow()
{
    if (m_flowRunning || !m_dialogs) {
        if (!m_dialogs)
            close();
        co_return;
    }
    FlowGuard guard(this);
    const QPointer<PosScreenModel> self(this);
    const bool leave = co_await m_till->confirm(QStringLiteral("Exit POS"), QStringLiteral("Are you sure you want to leave POS screen?"),
                                                   QStringLiteral("Exit"), QStringLiteral("Cancel"));
    if (self && leave)
        close();
}

// --- sharing the receipt ---

QCoro::Task<QString> PosScreenModel::promptPhone()
{
    DialogModel<PosPhonePromptModel> model(new PosPhonePromptModel(this));
    co_return co_await m_till->phone(model.get());
}

QCoro::Task<void> PosScreenModel::ensureCustomerRecord(QString phone, QString name)
{
    if (!m_customers)
        co_return;
    const QPointer<CustomerProvider> customers = m_customers;
    co_await customers->searchCustomers(phone, userId());
    if (!customers)
        co_return;
    for (const QJsonValue &c : customers->customers())
        if (CustomerRecord::mobile(c.toObject()).trimmed() == phone)
            co_return;
    OrderedJson payload;
    payload.add(QStringLiteral("name"), name == QLatin1String("Walk-in") ? QStringLiteral("Customer ") + phone.right(4) : name)
        .add(QStringLiteral("mobile"), phone);
    if (const auto user = userId())
        payload.add(QStringLiteral("userId"), *user);
    try {
        co_await customers->createCustomer(payload);
    } catch (const std::exception &) {
        // The message goes out anyway; the book can get the number another time.
    }
}

QCoro::Task<void> PosScreenModel::shareOnWhatsApp(QJsonObject order, std::optional<TaxInvoice> invoice)
{
    const QPointer<PosScreenModel> self(this);
    QString name = SaleOrderRecord::customerName(order).trimmed();
    QString phone = SaleOrderRecord::customerPhone(order).trimmed();
    if (phone.isEmpty()) {
        const QString initialName = name == QLatin1String("Walk-in") ? QString() : name;
        const std::optional<QJsonObject> picked = co_await selectCustomer(initialName);
        if (!self)
            co_return;
        if (!picked) {
            phone = co_await promptPhone();
        } else {
            if (CustomerRecord::hasName(*picked))
                name = CustomerRecord::name(*picked).trimmed();
            phone = CustomerRecord::mobile(*picked).trimmed();
            if (phone.isEmpty()) {
                phone = co_await promptPhone();
                if (!self || phone.isEmpty())
                    co_return;
                const QString id = CustomerRecord::id(*picked);
                if (!id.isEmpty() && m_customers)
                    co_await m_customers->updateCustomer(id, OrderedJson().add(QStringLiteral("mobile"), phone));
            }
        }
    }
    if (!self || phone.isEmpty())
        co_return;
    const QString stored = Formatters::normalizeStoredPhone(phone);
    QJsonObject info = SaleOrderRecord::customerInfo(order);
    const QString infoName = name.trimmed().isEmpty() ? QStringLiteral("Customer ") + stored.right(4) : name.trimmed();
    info.insert(QStringLiteral("name"), infoName);
    info.insert(QStringLiteral("phone"), stored);
    const QJsonObject updated =
        co_await m_orders->updateOrder(SaleOrderRecord::id(order), SaleOrderRecord::attachCustomerBody(order, info));
    if (!self)
        co_return;
    co_await ensureCustomerRecord(stored, infoName);
    if (!self)
        co_return;
    const QUrl url = SaleReceipt::whatsAppUrl(SaleReceipt::whatsAppSummary(updated, now(), invoice), stored);
    if (!m_launcher || !m_launcher->launch(url))
        throw PlainError(QStringLiteral("Could not open WhatsApp"));
}
