#pragma once
#include <QtQml/qqmlregistration.h>
#include "format/Amounts.h"
#include "models/ShopDetails.h"
#include "models/SplitTender.h"
#include "receipts/SaleReceipt.h"
#include "receipts/ReceiptPrinter.h"
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class CartProvider;
class RawPrinter;
class CustomerProvider;
class MessageBar;
Q_MOC_INCLUDE("pos/CartProvider.h")

// The models behind the till's dialogs. Each dialog file binds to one; the flows that open
// them (PosScreenModel, through TillDialogs) read what the cashier chose from the dialog's result.

// The payment lines of a checkout, one row each: method, amount as typed, reference.
class PosPaymentLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { MethodRole = Qt::UserRole + 1, AmountTextRole, ReferenceRole, ReferenceShownRole, RemovableRole };
    Q_ENUM(Role)
    struct Line {
        QString method = QStringLiteral("Cash");
        QString amountText;
        QString reference;
    };
    explicit PosPaymentLinesModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Line> &lines() const { return m_lines; }
    void append(Line line);
    void remove(int row);
    void set(int row, Line line);

private:
    QList<Line> m_lines;
};

// Checkout: one or more payment lines (Cash, Online, Card), wallet use, and the figures they
// give. Money beyond what is due is change for a walk-in sale; a named customer's goes to
// the wallet unless the cashier hands it back.
class PosCheckoutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till")
    Q_PROPERTY(CartProvider *cart READ cart CONSTANT)
    Q_PROPERTY(PosPaymentLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(int currentLine READ currentLine WRITE setCurrentLine NOTIFY changed)
    Q_PROPERTY(QString paymentMethod READ paymentMethod WRITE setPaymentMethod NOTIFY changed) // the first line's
    Q_PROPERTY(bool useWallet READ useWallet WRITE setUseWallet NOTIFY changed)
    Q_PROPERTY(QString receivedText READ receivedText WRITE setReceivedText NOTIFY changed)     // the first line's
    Q_PROPERTY(bool canAddLine READ canAddLine NOTIFY changed)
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
    Q_PROPERTY(QString excessText READ excessText NOTIFY changed)       // "Change ₹…" / "₹… to wallet" / ""
    Q_PROPERTY(bool excessIsChange READ excessIsChange NOTIFY changed)
    Q_PROPERTY(bool changeChoiceOffered READ changeChoiceOffered NOTIFY changed)
    Q_PROPERTY(bool giveChange READ giveChange WRITE setGiveChange NOTIFY changed)
    Q_PROPERTY(QString tenderError READ tenderError NOTIFY changed)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY changed)
    Q_PROPERTY(QString qrLink READ qrLink NOTIFY changed)
    Q_PROPERTY(QString qrCaption READ qrCaption NOTIFY changed)
    Q_PROPERTY(QStringList paymentMethods READ paymentMethods CONSTANT)
    Q_PROPERTY(QString offlineNote READ offlineNote NOTIFY changed)
public:
    explicit PosCheckoutModel(CartProvider *cart, QObject *parent = nullptr);
    // The backend is away: the sale will be kept on this machine.
    void setOffline(bool offline);
    // What selling offline means for this sale; empty while online.
    QString offlineNote() const;

    CartProvider *cart() const;
    PosPaymentLinesModel *lines() const { return m_lines; }
    // The shop's UPI details and the note its links carry (the sale's reference): an Online
    // line then shows a QR code for its amount.
    void setUpi(const ShopDetails &shop, const QString &note);

    int currentLine() const { return m_current; }
    void setCurrentLine(int row);
    QString paymentMethod() const { return m_lines->lines().first().method; }
    void setPaymentMethod(const QString &method) { setLineMethod(0, method); }
    bool useWallet() const { return m_useWallet; }
    // Also replaces the first line's amount by what is left to pay in money.
    void setUseWallet(bool on);
    QString receivedText() const { return m_lines->lines().first().amountText; }
    void setReceivedText(const QString &text) { setLineAmount(0, text); }
    QStringList paymentMethods() const { return {QStringLiteral("Cash"), QStringLiteral("Online"), QStringLiteral("Card")}; }
    // A method choice's width in a dialog this wide: narrower in a phone-sized window, so the
    // amount beside it keeps room for its digits.
    Q_INVOKABLE static int methodChipWidth(double dialogWidth) { return dialogWidth < 460 ? 50 : 64; }
    // The current line's method before (-1) or after (+1) the chosen one, stopping at the ends.
    Q_INVOKABLE void stepPaymentMethod(int delta) { stepLineMethod(m_current, delta); }

    Q_INVOKABLE void setLineMethod(int row, const QString &method);
    Q_INVOKABLE void stepLineMethod(int row, int delta);
    Q_INVOKABLE void setLineAmount(int row, const QString &text);
    Q_INVOKABLE void setLineReference(int row, const QString &text);
    // A new line with what is still due, by a method not used yet; its row, -1 at the limit.
    Q_INVOKABLE int addLine();
    // Any line but the only one.
    Q_INVOKABLE void removeLine(int row);
    bool canAddLine() const { return m_lines->rowCount() < SplitTender::kMaxLines; }
    // The one-key choice for a named customer: hand the excess back instead of keeping it.
    Q_INVOKABLE void toggleGiveChange() { setGiveChange(!m_giveChange); }
    bool giveChange() const { return m_giveChange; }
    void setGiveChange(bool on);

    // The lines as the sale sends them, and the figures of the bill.
    SplitTender::Settled tender() const;
    QList<SalePayment> payments() const { return tender().payments; }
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
    QString excessText() const;
    bool excessIsChange() const { return excessMode() == SplitTender::Excess::Change; }
    bool changeChoiceOffered() const { return hasCustomer() && tender().excessPaise > 0; }
    QString tenderError() const { return tender().error; }
    bool canComplete() const { return !customerNeeded() && tenderError().isEmpty(); }
    QString qrLink() const;
    QString qrCaption() const;

signals:
    void changed();

private:
    std::optional<double> customerCredit() const;
    SplitTender::Excess excessMode() const;
    qint64 duePaise() const;
    // The Online line a QR code is for: the current one when it is Online, else the last.
    int qrRow() const;
    QPointer<CartProvider> m_cart;
    PosPaymentLinesModel *m_lines;
    int m_current = 0;
    bool m_useWallet = false;
    bool m_giveChange = false;
    QString m_upiId;
    QString m_payeeName;
    QString m_note;
    bool m_offline = false;
};

// The till's customer search: what is typed, when the book is asked, and the results.
class PosCustomerSearchModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till")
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
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till")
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
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till")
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
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till")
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
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till")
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
    QML_ELEMENT
    QML_UNCREATABLE("Made by the till")
    Q_PROPERTY(SaleReceipt::Receipt receipt READ receipt CONSTANT)
    Q_PROPERTY(QString printLabel READ printLabel NOTIFY printChanged)
    Q_PROPERTY(bool printing READ printing NOTIFY printChanged)
    Q_PROPERTY(QString printProblem READ printProblem NOTIFY printChanged)
public:
    PosReceiptModel(SaleReceipt::Receipt receipt, MessageBar *messages, ReceiptPrinter::Settings printing,
                    QObject *parent = nullptr);
    SaleReceipt::Receipt receipt() const { return m_receipt; }
    // Receipts go straight to the till's thermal printer (ESC/POS). `openDrawer`: the drawer's
    // pulse goes with the receipt until a job carrying it has reached the printer.
    void setDirectPrinter(std::shared_ptr<RawPrinter> printer, bool openDrawer);
    // On the direct printer when there is one, else on the till's system printer when one is
    // set, otherwise through the print dialog.
    Q_INVOKABLE void print();

    // "Print", or "Print again" once the receipt went to the direct printer.
    QString printLabel() const;
    bool printing() const { return m_sending; }
    // Why the last direct print failed; empty after a good one.
    QString printProblem() const { return m_problem; }
    // Below this dialog width the print button shows its icon alone, so the three buttons fit.
    Q_INVOKABLE static bool compactPrintButton(double dialogWidth) { return dialogWidth < 480; }

signals:
    void printChanged();

private:
    SaleReceipt::Receipt m_receipt;
    QPointer<MessageBar> m_messages;
    ReceiptPrinter::Settings m_printing;
    std::shared_ptr<RawPrinter> m_direct;
    bool m_drawerPending = false;
    bool m_sending = false;
    bool m_tried = false;
    QString m_problem;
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
