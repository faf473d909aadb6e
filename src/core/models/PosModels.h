#pragma once
#include "models/PackedRecord.h"
#include "models/JsonRead.h"
#include <QExplicitlySharedDataPointer>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QObject>
#include <QSharedData>
#include <QString>
#include <QVariantMap>
#include <optional>

// How the cart's discount figure is read.
enum class DiscountType { percentage, flat };

// A product as the till sells it. Immutable; copies share one block, so lists of thousands
// are cheap to pass around on every layout.
class PosProduct {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString productCode READ productCodeText CONSTANT)
    Q_PROPERTY(QString sku READ skuText CONSTANT)
    Q_PROPERTY(double price READ price CONSTANT)
    Q_PROPERTY(QString image READ imageText CONSTANT)
    Q_PROPERTY(bool hasImage READ hasImage CONSTANT)
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(qint64 stock READ stock CONSTANT)
    Q_PROPERTY(double gstRate READ gstRate CONSTANT)
    Q_PROPERTY(QString hsnCode READ hsnCode CONSTANT)
public:
    PosProduct();
    PosProduct(QString id, QString name, std::optional<QString> productCode, std::optional<QString> sku,
               double price, std::optional<QString> image, QString category, qint64 stock, double gstRate,
               QString hsnCode = {});

    // None when a text key holds something other than text.
    static std::optional<PosProduct> fromMap(const QJsonObject &record);
    static std::optional<PosProduct> fromMap(const PackedRecord &record);

    const QString &id() const { return d->id; }
    const QString &name() const { return d->name; }
    const std::optional<QString> &productCode() const { return d->productCode; }
    const std::optional<QString> &sku() const { return d->sku; }
    double price() const { return d->price; }
    const std::optional<QString> &image() const { return d->image; }
    const QString &category() const { return d->category; }
    qint64 stock() const { return d->stock; }
    double gstRate() const { return d->gstRate; }
    // HSN/SAC code; empty when the product has none.
    const QString &hsnCode() const { return d->hsnCode; }

    QString productCodeText() const { return d->productCode.value_or(QString()); }
    QString skuText() const { return d->sku.value_or(QString()); }
    QString imageText() const { return d->image.value_or(QString()); }
    bool hasImage() const { return d->image.has_value(); }

    bool operator==(const PosProduct &other) const;
    // Same shared block: the same conversion of the same record.
    bool isSameAs(const PosProduct &other) const { return d == other.d; }

private:
    struct Data : QSharedData {
        QString id;
        QString name;
        std::optional<QString> productCode;
        std::optional<QString> sku;
        double price = 0;
        std::optional<QString> image;
        QString category;
        qint64 stock = 0;
        double gstRate = 18;
        QString hsnCode;
    };
    static const QExplicitlySharedDataPointer<const Data> &emptyData();
    QExplicitlySharedDataPointer<const Data> d;
};

// The customer attached to a sale.
struct PosCustomer {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString mobile MEMBER mobile)
    Q_PROPERTY(double creditBalance MEMBER creditBalance)
public:
    QString id;
    QString name = QStringLiteral("Unknown");
    QString mobile;
    double creditBalance = 0; // above 0 wallet credit, below 0 debt
    // A business buyer's GSTIN and address, for the tax invoice; empty for anyone else (and
    // then left out of toMap).
    QString gstin;
    QString address;

    static PosCustomer fromMap(const QJsonObject &record);
    QJsonObject toMap() const;
    QVariantMap toVariantMap() const { return toMap().toVariantMap(); }
    bool operator==(const PosCustomer &) const = default;
};

// One cart line. Everything but `qty` is fixed when the line is made.
struct PosCartItem {
    Q_GADGET
    Q_PROPERTY(QString productId MEMBER productId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double price MEMBER price)
    Q_PROPERTY(QString image READ imageText)
    Q_PROPERTY(bool hasImage READ hasImage)
    Q_PROPERTY(double gstRate MEMBER gstRate)
    Q_PROPERTY(qint64 stock MEMBER stock)
    Q_PROPERTY(qint64 qty MEMBER qty)
    Q_PROPERTY(double total READ total)
public:
    QString productId;
    QString name;
    double price = 0;
    std::optional<QString> image;
    double gstRate = 0;
    QString hsnCode;
    qint64 stock = 0;
    qint64 qty = 1;

    static PosCartItem fromProduct(const PosProduct &product);
    // The line's amount with tax, unrounded.
    double total() const
    {
        const double x = price * double(qty);
        return x + gstRate * x / 100;
    }
    QString imageText() const { return image.value_or(QString()); }
    bool hasImage() const { return image.has_value(); }
    QVariantMap toVariantMap() const;
    bool operator==(const PosCartItem &) const = default;
};

Q_DECLARE_METATYPE(PosProduct)
Q_DECLARE_METATYPE(PosCustomer)
Q_DECLARE_METATYPE(PosCartItem)
