#pragma once
#include <QtQml/qqmlregistration.h>
#include "models/SaleDraft.h"
#include "models/TaxInvoice.h"
#include "providers/InvoiceSeries.h"
#include "ScreenModel.h"
#include "receipts/ReceiptPrinter.h"
#include "shell/MessageBar.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <memory>
#include <optional>

class AuthProvider;
class RawPrinter;
class CartLinesModel;
class CartProvider;
class CategoryStripModel;
class Clock;
class CustomerProvider;
class DialogHost;
class TillDialogs;
class MessageBar;
class Navigator;
class OrderProvider;
class TillCatalogueView;
class ProductProvider;
class TillCardsModel;
class SectionRowsModel;
class UrlLauncher;
class SaleQueue;
class ConnectionStatus;
Q_MOC_INCLUDE("pos/CartLinesModel.h")
Q_MOC_INCLUDE("pos/CategoryStripModel.h")
Q_MOC_INCLUDE("pos/TillCardsModel.h")
Q_MOC_INCLUDE("lists/SectionRowsModel.h")
Q_MOC_INCLUDE("pos/CartProvider.h")
Q_MOC_INCLUDE("pos/TillCatalogueView.h")
Q_MOC_INCLUDE("providers/ProductProvider.h")

// The till's screen model. The cart and the till controller live only while the till is open:
// this model creates them and they go with it (and so with the page that declares it). Every
// dialog of the till is opened from here, as a flow that awaits the dialog host; a flow that
// resumes after the till has closed stops there.
class PosScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CartProvider *cart READ cart CONSTANT)
    Q_PROPERTY(TillCatalogueView *controller READ controller CONSTANT)
    Q_PROPERTY(TillCardsModel *grid READ grid NOTIFY changed)
    Q_PROPERTY(SectionRowsModel *rows READ rows NOTIFY changed)
    Q_PROPERTY(CategoryStripModel *categories READ categories NOTIFY changed)
    Q_PROPERTY(CartLinesModel *cartLines READ cartLines CONSTANT)
    Q_PROPERTY(ProductProvider *products READ products NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(int selectedLine READ selectedLine WRITE setSelectedLine NOTIFY selectedLineChanged)
    Q_PROPERTY(QString cartSummary READ cartSummary NOTIFY cartSummaryChanged)
    Q_PROPERTY(QString roundOffText READ roundOffText NOTIFY cartSummaryChanged)
    Q_PROPERTY(bool customersAvailable READ customersAvailable NOTIFY changed)
    Q_PROPERTY(bool drawerAvailable READ drawerAvailable NOTIFY changed)
public:
    explicit PosScreenModel(QObject *parent = nullptr);
    ~PosScreenModel() override;

    // The catalogue the till sells from (application-wide); the grid and strip follow it.
    void setProducts(ProductProvider *products);
    void setCustomers(CustomerProvider *customers);
    void setOrders(OrderProvider *orders);
    void setAuth(AuthProvider *auth);
    // Where sales go that cannot reach the backend; without one such a sale fails as before.
    void setSaleQueue(SaleQueue *queue);
    // What the banner knows of the link: while the backend is known to be away, a sale goes
    // straight to the queue instead of waiting for a request to time out.
    void setConnection(ConnectionStatus *connection);
    void setPrinting(ReceiptPrinter::Settings printing) { m_printing = std::move(printing); }
    // The till's thermal printer, spoken to directly: receipts print on it after each sale, and
    // a cash drawer wired to it opens with a cash sale when its setting is on.
    void setDirectPrinter(std::shared_ptr<RawPrinter> printer);
    // Where the till's invoice numbers are kept (its preferences).
    void setInvoiceSeries(KeyValueStore *prefs) { m_series = InvoiceSeries(prefs); }

    CartProvider *cart() const { return m_cart; }
    TillCatalogueView *controller() const { return m_controller; }
    TillCardsModel *grid() const { return m_grid; }
    SectionRowsModel *rows() const { return m_rows; }
    CategoryStripModel *categories() const { return m_categories; }
    CartLinesModel *cartLines() const { return m_cartLines; }
    ProductProvider *products() const;
    bool busy() const { return m_busy; }
    int selectedLine() const { return m_selectedLine; }
    void setSelectedLine(int line);
    // "Cart • {lines} items • ₹{total}"
    QString cartSummary() const;
    // The fraction of the total written off when the rest is paid later; empty when none.
    QString roundOffText() const;

    // Once the till is on screen: categories, the first page, then the rest of the catalogue.
    Q_INVOKABLE void start() { startAsync(); }
    QCoro::Task<void> startAsync();

    // A card of the grid; true when it went into the cart (the screen then animates it).
    Q_INVOKABLE bool addToCart(int gridRow);
    // A scanned or typed code: an exact SKU or product code adds one unit.
    Q_INVOKABLE bool addByCode(const QString &code);
    // A barcode scan (the window's input router hands it over only while the till is on top).
    Q_INVOKABLE void onScanned(const QString &code) { addByCode(code); }
    // Keyboard work on the selected cart line.
    Q_INVOKABLE void changeSelectedQuantity(int delta);
    Q_INVOKABLE void removeSelectedLine();
    // The cart panel's discount editor: the figure as typed; shows what was applied.
    Q_INVOKABLE void applyDiscountText(bool percent, const QString &text);
    // "10" for a whole figure, "12.50" otherwise; empty for none.
    Q_INVOKABLE static QString discountFieldText(double value);
    // Fixed amount text (ties away from zero), for the cart's figures.
    Q_INVOKABLE static QString amount(double value, int decimals);

    Q_INVOKABLE void checkout() { checkoutFlow(); }
    Q_INVOKABLE void hold() { holdFlow(); }
    Q_INVOKABLE void heldOrders() { heldOrdersFlow(); }
    Q_INVOKABLE void chooseCustomer() { chooseCustomerFlow(); }
    Q_INVOKABLE void discount() { discountFlow(); }
    Q_INVOKABLE void requestExit() { exitFlow(); }
    Q_INVOKABLE void openCustomers();
    bool customersAvailable() const;
    // "Open drawer" (owner and cashier): a drawer is set up on the direct printer.
    bool drawerAvailable() const;
    Q_INVOKABLE void openDrawer() { openDrawerFlow(); }
    // Opens the drawer without a sale; on success emits noSale.
    QCoro::Task<void> openDrawerFlow();
    // The wide layout (products beside the cart) above this window width.
    Q_INVOKABLE static bool isWide(double width);
    Q_INVOKABLE void close();

    QCoro::Task<void> checkoutFlow();
    QCoro::Task<void> holdFlow();
    QCoro::Task<void> heldOrdersFlow();
    QCoro::Task<void> chooseCustomerFlow();
    QCoro::Task<void> discountFlow();
    QCoro::Task<void> exitFlow();
    QCoro::Task<void> resumeFlow(QJsonObject order);
    // `soldAs`: the rates and codes the products were sold at, for a backend that does not
    // answer them with the order's lines.
    // `buyer`: a business customer's GSTIN and address (a B2B invoice).
    // `pending`: the sale is kept on this machine and not booked yet.
    QCoro::Task<void> receiptFlow(QJsonObject order, TaxInvoice::Buyer buyer = {}, QHash<QString, TaxInvoice::SoldAs> soldAs = {},
                                  bool pending = false);
    // Sends the sale's summary to the customer over WhatsApp; throws what stops it.
    // `invoice`: the tax invoice the receipt showed, whose lines the message repeats.
    QCoro::Task<void> shareOnWhatsApp(QJsonObject order, std::optional<TaxInvoice> invoice = std::nullopt);

signals:
    void busyChanged();
    // The drawer was opened without a sale: a "no sale" entry for the current shift.
    void noSale(const QDateTime &at);
    void selectedLineChanged();
    void cartSummaryChanged();

private:
    // Runs one flow at a time: a second press while a dialog is open does nothing.
    class FlowGuard;
    QCoro::Task<std::optional<QJsonObject>> selectCustomer(QString fallbackName);
    QCoro::Task<std::optional<QJsonObject>> addCustomer(QString initialName);
    QCoro::Task<QString> promptPhone();
    SaleDraft saleDraft(QList<SalePayment> payments, double walletUsed, const QString &reference);
    // The backend is known to be away (no network, or it stopped answering).
    bool knownOffline() const;
    // Keeps the sale for later; the order the receipt shows, or none (with the reason).
    std::optional<QJsonObject> keepForLater(const SaleDraft &sale, QString *error);
    // The till's stock figures less what the waiting sales took.
    void applyWaitingSales();
    // The whole catalogue again, behind the till (fresh stock figures after a sale).
    void refreshCatalogue();
    QCoro::Task<bool> holdCart(QString reference);
    QCoro::Task<void> ensureCustomerRecord(QString phone, QString name);
    std::optional<QString> userId() const;
    void showSnackbar(const QString &text, MessageBar::Kind kind);
    void showError(const QString &text);
    // A failure's text, unless it is the refused session (the sign-out reports that).
    void showFailure(const std::exception &e, const QString &prefix = {});
    void setBusy(bool busy);

    CartProvider *m_cart;
    TillCatalogueView *m_controller;
    CartLinesModel *m_cartLines;
    TillCardsModel *m_grid = nullptr;
    SectionRowsModel *m_rows = nullptr;
    CategoryStripModel *m_categories = nullptr;
    QPointer<ProductProvider> m_products;
    QPointer<CustomerProvider> m_customers;
    QPointer<OrderProvider> m_orders;
    QPointer<AuthProvider> m_auth;
    QPointer<SaleQueue> m_queue;
    QPointer<ConnectionStatus> m_connection;
    bool m_bookedWhileOpen = false;
    InvoiceSeries m_series{nullptr};
    // The invoice number taken for a sale, by its reference: every attempt of that sale
    // carries the same one.
    struct NumberedSale {
        QString reference;
        QString invoiceNo;
    };
    NumberedSale m_numbered;
    // A registered shop (its owner gave a GSTIN) numbers its bills as tax invoices.
    bool numbersInvoices() const;
    QString invoiceNoFor(const QString &reference);
    QCoro::Task<void> continueSeries();
    std::unique_ptr<TillDialogs> m_till; // over m_dialogs
    ReceiptPrinter::Settings m_printing;
    std::shared_ptr<RawPrinter> m_direct;
    bool m_openingDrawer = false;
    bool m_busy = false;
    bool m_flowRunning = false;
    int m_selectedLine = -1;

protected:
    void contextChanged() override;
};
