/*
 * Opens the till's dialogs through the window's dialog host and turns their loosely typed answers
 * into the enums, structs and strings that the till's flows await. Each dialog except the
 * confirmation goes through open, which suspends until the host answers and hands back a QVariant.
 * Where an answer is matched against known words or keys, anything else becomes the dismissed or
 * closed result, so a flow needs no separate failure path.
 */
#include "pos/TillDialogs.h"
#include "pos/PosDialogs.h"
#include "shell/DialogHost.h"
#include <QVariantMap>

TillDialogHost::TillDialogHost(DialogHost *host) : m_host(host) {}

QCoro::Task<QVariant> TillDialogHost::open(const char *kind, QObject *model)
{
    // Without a host the result is an invalid QVariant, which converts to an empty string or map,
    // so the callers read it as dismissed.
    if (!m_host)
        co_return QVariant();
    QVariantMap arguments;
    // The discount dialog passes null and gets no "model" entry. The map carries only the pointer
    // and does not own the model.
    if (model)
        arguments.insert(QStringLiteral("model"), QVariant::fromValue(model));
    co_return co_await m_host->open(QString::fromLatin1(kind), arguments);
}

QCoro::Task<TillDialogs::CheckoutAnswer> TillDialogHost::checkout(PosCheckoutModel *model)
{
    const QString answer = (co_await open(TillDialogKind::Checkout, model)).toString();
    if (answer == QLatin1String("complete"))
        co_return CheckoutAnswer::Complete;
    if (answer == QLatin1String("customer"))
        co_return CheckoutAnswer::ChooseCustomer;
    co_return CheckoutAnswer::Dismissed;
}

QCoro::Task<TillDialogs::ReceiptAnswer> TillDialogHost::receipt(PosReceiptModel *model)
{
    const QString answer = (co_await open(TillDialogKind::Receipt, model)).toString();
    co_return answer == QLatin1String("share") ? ReceiptAnswer::Share : ReceiptAnswer::Closed;
}

QCoro::Task<TillDialogs::CustomerSearchAnswer> TillDialogHost::searchCustomer(PosCustomerSearchModel *model)
{
    const QVariantMap answer = (co_await open(TillDialogKind::CustomerSearch, model)).toMap();
    CustomerSearchAnswer out;
    // The presence of the key decides, not its value: an "addNew" entry with empty text still
    // means AddNew, with typed left empty. If both keys came, "select" would win.
    if (answer.contains(QStringLiteral("select"))) {
        out.kind = CustomerSearchAnswer::Kind::Chosen;
        out.customer = QJsonObject::fromVariantMap(answer.value(QStringLiteral("select")).toMap());
    } else if (answer.contains(QStringLiteral("addNew"))) {
        out.kind = CustomerSearchAnswer::Kind::AddNew;
        out.typed = answer.value(QStringLiteral("addNew")).toString();
    }
    co_return out;
}

QCoro::Task<std::optional<QJsonObject>> TillDialogHost::addCustomer(PosAddCustomerModel *model)
{
    const QVariant answer = co_await open(TillDialogKind::AddCustomer, model);
    // The type is checked first because toMap() turns any other answer into an empty map, which
    // would pass for a customer without fields.
    if (answer.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return QJsonObject::fromVariantMap(answer.toMap());
}

QCoro::Task<TillDialogs::HoldAnswer> TillDialogHost::hold(PosHoldModel *model)
{
    const QString answer = (co_await open(TillDialogKind::Hold, model)).toString();
    co_return answer == QLatin1String("held") ? HoldAnswer::Held : HoldAnswer::Dismissed;
}

QCoro::Task<TillDialogs::HeldOrdersAnswer> TillDialogHost::heldOrders(PosHeldOrdersModel *model)
{
    const QVariantMap answer = (co_await open(TillDialogKind::HeldOrders, model)).toMap();
    HeldOrdersAnswer out;
    // Resume is tried first and the loop stops at the first key found; with neither key, kind
    // stays Dismissed.
    for (const auto &[key, kind] : {std::pair{QStringLiteral("resume"), HeldOrdersAnswer::Kind::Resume},
                                    std::pair{QStringLiteral("delete"), HeldOrdersAnswer::Kind::Delete}}) {
        if (answer.contains(key)) {
            out.kind = kind;
            out.order = QJsonObject::fromVariantMap(answer.value(key).toMap());
            break;
        }
    }
    co_return out;
}

QCoro::Task<QString> TillDialogHost::phone(PosPhonePromptModel *model)
{
    co_return (co_await open(TillDialogKind::PhonePrompt, model)).toString();
}

QCoro::Task<QString> TillDialogHost::discount()
{
    co_return (co_await open(TillDialogKind::Discount, nullptr)).toString();
}

// The strings are taken by value so that the coroutine frame keeps its own copies while suspended.
// Without a host the answer counts as a refusal.
QCoro::Task<bool> TillDialogHost::confirm(QString title, QString message, QString confirmLabel, QString cancelLabel)
{
    if (!m_host)
        co_return false;
    co_return co_await m_host->confirm(title, message, confirmLabel, cancelLabel);
}
