#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <optional>

class DialogHost;
class PosAddCustomerModel;
class PosCheckoutModel;
class PosCustomerSearchModel;
class PosHeldOrdersModel;
class PosHoldModel;
class PosPhonePromptModel;
class PosReceiptModel;

// The dialog kinds of the till, as registered with the window's dialog host.
namespace TillDialogKind {
inline constexpr char Checkout[] = "posCheckout";
inline constexpr char Receipt[] = "posReceipt";
inline constexpr char CustomerSearch[] = "posCustomerSearch";
inline constexpr char AddCustomer[] = "posAddCustomer";
inline constexpr char Hold[] = "posHold";
inline constexpr char HeldOrders[] = "posHeldOrders";
inline constexpr char PhonePrompt[] = "posPhonePrompt";
inline constexpr char Discount[] = "posDiscount";
} // namespace TillDialogKind

// The till's dialogs, each with the answers it can give. The till's flows await these; the
// window's dialog host shows them (TillDialogHost), and a dialog closed any other way is
// dismissed.
class TillDialogs {
public:
    enum class CheckoutAnswer { Dismissed, Complete, ChooseCustomer };
    enum class ReceiptAnswer { Closed, Share };
    enum class HoldAnswer { Dismissed, Held };
    struct CustomerSearchAnswer {
        enum class Kind { Dismissed, Chosen, AddNew };
        Kind kind = Kind::Dismissed;
        QJsonObject customer; // the chosen record
        QString typed;        // for a new customer: what was typed in the search
    };
    struct HeldOrdersAnswer {
        enum class Kind { Dismissed, Resume, Delete };
        Kind kind = Kind::Dismissed;
        QJsonObject order;
    };

    virtual ~TillDialogs() = default;
    virtual QCoro::Task<CheckoutAnswer> checkout(PosCheckoutModel *model) = 0;
    virtual QCoro::Task<ReceiptAnswer> receipt(PosReceiptModel *model) = 0;
    virtual QCoro::Task<CustomerSearchAnswer> searchCustomer(PosCustomerSearchModel *model) = 0;
    // The customer the dialog made; none when dismissed.
    virtual QCoro::Task<std::optional<QJsonObject>> addCustomer(PosAddCustomerModel *model) = 0;
    virtual QCoro::Task<HoldAnswer> hold(PosHoldModel *model) = 0;
    virtual QCoro::Task<HeldOrdersAnswer> heldOrders(PosHeldOrdersModel *model) = 0;
    // The number typed; empty when dismissed.
    virtual QCoro::Task<QString> phone(PosPhonePromptModel *model) = 0;
    // The discount as typed ("10%", "50"); empty when dismissed.
    virtual QCoro::Task<QString> discount() = 0;
    virtual QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) = 0;
};

// The till's dialogs in the window: the one place that reads what the QML dialogs answer.
class TillDialogHost : public TillDialogs {
public:
    explicit TillDialogHost(DialogHost *host);

    QCoro::Task<CheckoutAnswer> checkout(PosCheckoutModel *model) override;
    QCoro::Task<ReceiptAnswer> receipt(PosReceiptModel *model) override;
    QCoro::Task<CustomerSearchAnswer> searchCustomer(PosCustomerSearchModel *model) override;
    QCoro::Task<std::optional<QJsonObject>> addCustomer(PosAddCustomerModel *model) override;
    QCoro::Task<HoldAnswer> hold(PosHoldModel *model) override;
    QCoro::Task<HeldOrdersAnswer> heldOrders(PosHeldOrdersModel *model) override;
    QCoro::Task<QString> phone(PosPhonePromptModel *model) override;
    QCoro::Task<QString> discount() override;
    QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) override;

private:
    QCoro::Task<QVariant> open(const char *kind, QObject *model);
    QPointer<DialogHost> m_host;
};
