#pragma once
#include <QtQml/qqmlregistration.h>
#include "models/PosModels.h"
#include "models/SaleDraft.h"
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// The cart of the sale being rung up: its lines, customer, discount and the held order it was
// resumed from. Every figure is computed from them, in paise. Lives as long as one opening of
// the till.
class CartProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through a screen model")
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
    Q_PROPERTY(bool hasCustomer READ hasCustomer NOTIFY changed)
    Q_PROPERTY(QVariantMap customer READ customerMap NOTIFY changed)
    Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
    Q_PROPERTY(QString heldOrderId READ heldOrderIdText NOTIFY changed)
    Q_PROPERTY(bool hasHeldOrder READ hasHeldOrder NOTIFY changed)
    Q_PROPERTY(double discountValue READ discountValue NOTIFY changed)
    Q_PROPERTY(bool isPercentageDiscount READ isPercentageDiscount NOTIFY changed)
    Q_PROPERTY(double subtotal READ subtotal NOTIFY changed)
    Q_PROPERTY(double tax READ tax NOTIFY changed)
    Q_PROPERTY(QString taxLabel READ taxLabel NOTIFY changed)
    Q_PROPERTY(double totalBeforeDiscount READ totalBeforeDiscount NOTIFY changed)
    Q_PROPERTY(double discountAmount READ discountAmount NOTIFY changed)
    Q_PROPERTY(double total READ total NOTIFY changed)
public:
    // What the backend takes for a sale line: a whole quantity from 1 to 1,000,000 and a price
    // from ₹0 to ₹1 crore (its default limit for a whole sale); a GST rate from 0 to 100 %.
    // Within these, the figures stay exact in paise.
    static constexpr qint64 kMaxQty = 1000000;
    static constexpr double kMaxPrice = 1e7;
    static constexpr double kMaxGstRate = 100;
    // A price and rate that a line may carry.
    static bool sellable(double price, double gstRate);

    explicit CartProvider(QObject *parent = nullptr);

    // A copy: lines change only through the operations below.
    QList<PosCartItem> items() const { return m_items; }
    int lineCount() const { return int(m_items.size()); }
    const std::optional<PosCustomer> &customer() const { return m_customer; }
    const std::optional<QString> &heldOrderId() const { return m_heldOrderId; }
    double discountValue() const { return m_discountValue; }
    DiscountType discountType() const { return m_discountType; }
    bool isPercentageDiscount() const { return m_discountType == DiscountType::percentage; }

    // Each rounded to paise (the figures add up exactly: total = subtotal + tax − discount).
    double subtotal() const;
    double tax() const;
    // "Tax (5%)" when every line has the same rate, "Tax" for mixed rates or an empty cart.
    QString taxLabel() const;
    double totalBeforeDiscount() const;
    double discountAmount() const;
    double total() const;

    // Each returns the message to show, or an empty text when there is none.
    // Adds one unit; "Out of Stock" when the product's current stock is used up, "Maximum
    // quantity reached" at kMaxQty, "Invalid price" for a price or rate outside the bounds.
    Q_INVOKABLE QString addItem(const PosProduct &product);
    // "Maximum stock reached" when an increase would pass the line's stock; below 1 removes;
    // never above kMaxQty.
    Q_INVOKABLE QString updateQty(int index, int delta);
    Q_INVOKABLE void removeItem(int index);
    Q_INVOKABLE qint64 getItemQty(const QString &productId) const;
    void setCustomer(std::optional<PosCustomer> customer);
    // A customer record from the customer book; an empty map means a walk-in sale.
    Q_INVOKABLE void setCustomerRecord(const QVariantMap &record);
    Q_INVOKABLE void applyDiscount(bool isPercentage, double value);
    Q_INVOKABLE void clearCart();
    // Replaces the lines with those of a held order. `products` is the whole converted
    // catalogue (the first product with an id counts); items no longer in it come back at their
    // held price. Throws PlainError, changing nothing, when the order carries no item list, an
    // entry that is not an object, a quantity that is not a whole number from 1 to kMaxQty
    // (none means 1) or a price or rate outside the bounds. Not invokable: a screen model
    // calls it and turns the failure into a message.
    void restoreHeldOrder(const QJsonObject &order, const QList<PosProduct> &products);

    // The client reference sent with this cart's sale (as its Idempotency-Key): the same for
    // every attempt at the same cart, so that a retry after a lost answer is not booked again;
    // a new one after any change of the cart (clearCart after a completed sale included).
    QString saleReference();
    // The cart as a sale: lines, customer (`walkInName` when none is chosen), figures, the held
    // order it completes and its sale reference; payments are the checkout's to add.
    SaleDraft draft(const QString &walkInName = QStringLiteral("Customer"));
    // The checkout keeps its sale's reference across a change it makes itself (the customer
    // chosen on a retry): it is still the same sale.
    void keepSaleReference(const QString &reference) { m_saleReference = reference; }

signals:
    void changed();

private:
    qint64 subtotalPaise() const;
    qint64 taxPaise() const;
    qint64 discountPaise() const;
    bool hasCustomer() const { return m_customer.has_value(); }
    QVariantMap customerMap() const { return m_customer ? m_customer->toVariantMap() : QVariantMap(); }
    QString customerName() const { return m_customer ? m_customer->name : QString(); }
    QString heldOrderIdText() const { return m_heldOrderId.value_or(QString()); }
    bool hasHeldOrder() const { return m_heldOrderId.has_value(); }

    void cartChanged();

    QString m_saleReference; // made on first use
    QList<PosCartItem> m_items;
    std::optional<PosCustomer> m_customer;
    std::optional<QString> m_heldOrderId;
    double m_discountValue = 0;
    DiscountType m_discountType = DiscountType::percentage;
};
