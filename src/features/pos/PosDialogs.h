#pragma once
#include "format/Amounts.h"
#include "pos/SaleReceipt.h"
#include "pos/ReceiptPrinter.h"
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <optional>

class CartProvider;
class CustomerProvider;
class MessageBar;
Q_MOC_INCLUDE("pos/CartProvider.h")

// The models behind the till's dialogs. Each dialog file binds to one; the flows that open
// them (PosScreenModel, through TillDialogs) read what the cashier chose from the dialog's result.

// Checkout: payment method, money received and wallet use, and the figures they give.
class PosCheckoutModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(CartProvider *cart READ cart CONSTANT)
    Q_PROPERTY(QString paymentMethod READ paymentMethod WRITE setPaymentMethod NOTIFY changed)
    Q_PROPERTY(bool useWallet READ useWallet WRITE setUseWallet NOTIFY changed)
    Q_PROPERTY(QString receivedText READ receivedText WRITE setReceivedText NOTIFY changed)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
    Q_PROPERTY(bool hasCustomer READ hasCustomer NOTIFY changed)
    Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
    Q_PROPERTY(double credit READ credit NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString walletNote READ walletNote NOTIFY changed)       // "Wallet Balance: ₹…" / "Current Debt: ₹…" / ""
    Q_PROPERTY(QString customerHint READ customerHint NOTIFY changed)   // without a customer
    Q_PROPERTY(bool walletOffered READ walletOffered NOTIFY changed)
    Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
    Q_PROPERTY(QString walletUsedText READ walletUsedText NOTIFY changed)
    Q_PROPERTY(bool walletUsed READ walletUsedShown NOTIFY changed)
    Q_PROPERTY(QString paidText READ paidText NOTIFY changed)
    Q_PROPERTY(QString roundOffText READ roundOffText NOTIFY changed)
    Q_PROPERTY(bool roundOffShown READ roundOffShown NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(bool balanceDue READ balanceDue NOTIFY changed)
    Q_PROPERTY(bool customerNeeded READ customerNeeded NOTIFY changed)
    Q_PROPERTY(QStringList paymentMethods READ paymentMethods CONSTANT)
    Q_PROPERTY(QString offlineNote READ offlineNote NOTIFY changed)
public:
    explicit PosCheckoutModel(CartProvider *cart, QObject *parent = nullptr);
    // The backend is away: the sale will be kept on this machine.
    void setOffline(bool offline);
    // What selling offline means for this sale; empty while online.
    QString offlineNote() const;

    CartProvider *cart() const;
    QString paymentMethod() const { return m_method; }
    void setPaymentMethod(const QString &method);
    bool useWallet() const { return m_useWallet; }
    // Also replaces the amount received by what is left to pay in money.
    void setUseWallet(bool on);
    QString receivedText() const { return m_received; }
    void setReceivedText(const QString &text);
    QStringList paymentMethods() const { return {QStringLiteral("Cash"), QStringLiteral("Online"), QStringLiteral("Card")}; }
    // The method before (-1) or after (+1) the chosen one, stopping at the ends.
    Q_INVOKABLE void stepPaymentMethod(int delta);

    Amounts::Checkout figures() const;
    int lineCount() const;
    bool hasCustomer() const;
    QString customerName() const;
    double credit() const;
    QString totalText() const;
    QString walletNote() const;
    QString customerHint() const;
    bool walletOffered() const { return figures().available > 0; }
    QString availableText() const;
    QString walletUsedText() const;
    bool walletUsedShown() const { return figures().walletUsed > 0; }
    QString paidText() const;
    QString roundOffText() const;
    bool roundOffShown() const { return figures().roundOff > 0; }
    QString balanceText() const;
    bool balanceDue() const { return figures().balance > 0.1; }
    bool customerNeeded() const { return figures().customerNeeded; }

signals:
    void changed();

private:
    std::optional<double> customerCredit() const;
    QPointer<CartProvider> m_cart;
    QString m_method = QStringLiteral("Cash");
    bool m_useWallet = false;
    bool m_offline = false;
    QString m_received;
};

// The till's customer search: what is typed, when the book is asked, and the results.
class PosCustomerSearchModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool addNewShown READ addNewShown NOTIFY changed)
    Q_PROPERTY(QString addNewTitle READ addNewTitle NOTIFY changed)
    Q_PROPERTY(bool emptyShown READ emptyShown NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int current READ current NOTIFY changed)
public:
    enum Role { NameRole = Qt::UserRole + 1, LetterRole, MobileRole, CreditTextRole, CreditSignRole, RecordRole };
    Q_ENUM(Role)
    PosCustomerSearchModel(CustomerProvider *customers, std::optional<QString> userId, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString text() const { return m_text; }
    // Empty: the whole book; more than three characters: a search; otherwise no request.
    void setText(const QString &text);
    // The whole book, once the dialog is shown.
    Q_INVOKABLE void start();
    bool loading() const;
    bool addNewShown() const;
    QString addNewTitle() const;
    bool emptyShown() const;
    int count() const { return int(m_rows.size()); }
    Q_INVOKABLE QVariantMap recordAt(int row) const;
    // The entry Enter takes: a row, or -1 for the "Add New" card above the rows. A search
    // with matches starts on the first match (Enter picks the one customer found by mobile);
    // without any, on "Add New".
    int current() const { return m_current; }
    Q_INVOKABLE void moveCurrent(int delta);
    // {select: record}, {addNew: text} or nothing, for the current entry.
    Q_INVOKABLE QVariantMap currentChoice() const;

    // "₹120.50" and its sign (1 credit, -1 debt, 0 none) for a credit balance.
    static QPair<QString, int> creditText(double credit);

signals:
    void textChanged();
    void changed();

private:
    void search(const QString &keyword);
    void follow();
    QPointer<CustomerProvider> m_customers;
    std::optional<QString> m_userId;
    void resetCurrent();
    QString m_text;
    QJsonArray m_rows;
    int m_current = 0;
};

// Creating a customer from the till. The dialog stays open on failure with its entries.
class PosAddCustomerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString mobile READ mobile WRITE setMobile NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    PosAddCustomerModel(CustomerProvider *customers, MessageBar *messages, std::optional<QString> userId,
                        QString initialName, QObject *parent = nullptr);
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; emit changed(); }
    QString mobile() const { return m_mobile; }
    void setMobile(const QString &mobile) { m_mobile = mobile; emit changed(); }
    bool saving() const { return m_saving; }
    // Nothing for an empty name or while saving; `saved` with the created record on success.
    Q_INVOKABLE void save() { saveAsync(); }
    QCoro::Task<void> saveAsync();

signals:
    void changed();
    void saved(const QVariantMap &record);

private:
    QPointer<CustomerProvider> m_customers;
    QPointer<MessageBar> m_messages;
    std::optional<QString> m_userId;
    QString m_name;
    QString m_mobile;
    bool m_saving = false;
};

// Parking the cart: the reference, and the saving state while the server is asked.
class PosHoldModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString reference READ reference WRITE setReference NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    using Action = std::function<QCoro::Task<bool>(QString)>;
    PosHoldModel(QString reference, Action action, QObject *parent = nullptr);
    QString reference() const { return m_reference; }
    void setReference(const QString &text) { m_reference = text; emit changed(); }
    bool saving() const { return m_saving; }
    // Runs the hold; `held` when the server took it.
    Q_INVOKABLE void hold() { holdAsync(); }
    QCoro::Task<void> holdAsync();

signals:
    void changed();
    void held();

private:
    QString m_reference;
    Action m_action;
    bool m_saving = false;
};

// The held orders on the server, newest number first.
class PosHeldOrdersModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool emptyShown READ emptyShown NOTIFY changed)
public:
    enum Role { NumberRole = Qt::UserRole + 1, BuyerRole, SubtitleRole, TotalTextRole };
    Q_ENUM(Role)
    using Loader = std::function<QCoro::Task<QJsonArray>()>;
    PosHeldOrdersModel(Loader loader, std::function<QDateTime()> now, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool emptyShown() const { return !m_loading && m_error.isEmpty() && m_orders.isEmpty(); }
    Q_INVOKABLE QVariantMap orderAt(int row) const;
    Q_INVOKABLE void load() { loadAsync(); }
    QCoro::Task<void> loadAsync();

signals:
    void changed();

private:
    Loader m_loader;
    std::function<QDateTime()> m_now;
    QJsonArray m_orders;
    bool m_loading = false;
    QString m_error;
};

// The mobile number asked for before a receipt is shared.
class PosPhonePromptModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    explicit PosPhonePromptModel(QObject *parent = nullptr) : QObject(parent) {}
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; emit changed(); }
    QString error() const { return m_error; }
    // The normalised number, or an empty text after showing the error.
    Q_INVOKABLE QString submit();

signals:
    void changed();

private:
    QString m_text = QStringLiteral("+91");
    QString m_error;
};

// The receipt of a completed sale, and printing it.
class PosReceiptModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(SaleReceipt::Receipt receipt READ receipt CONSTANT)
public:
    PosReceiptModel(SaleReceipt::Receipt receipt, MessageBar *messages, ReceiptPrinter::Settings printing,
                    QObject *parent = nullptr);
    SaleReceipt::Receipt receipt() const { return m_receipt; }
    // On the till's printer when one is set, otherwise through the print dialog.
    Q_INVOKABLE void print();

private:
    SaleReceipt::Receipt m_receipt;
    QPointer<MessageBar> m_messages;
    ReceiptPrinter::Settings m_printing;
};

// The narrow layout's discount sheet: quick choices and a custom figure ("15%" or "500").
namespace PosDiscount {
struct Choice {
    bool percent = true;
    double value = 0;
};
// A figure ending in "%" is a percentage, any other a flat amount; none when it is not a number.
std::optional<Choice> parse(const QString &text);
} // namespace PosDiscount
