#include "PurchaseOrderRules.h"
#include "format/Amounts.h"
#include "format/NumberText.h"
#include <cmath>

namespace PurchaseOrderRules {

QStringList filterKeys()
{
    return {QStringLiteral("all"), QStringLiteral("pending"), QStringLiteral("partial"), QStringLiteral("completed")};
}

QString filterLabel(const QString &key)
{
    return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1);
}

std::optional<QString> statusForFilter(const QString &key)
{
    if (key.isEmpty() || key == QStringLiteral("all"))
        return std::nullopt;
    return key;
}

QString statusTone(const QString &status)
{
    const QString s = status.toLower();
    if (s == QStringLiteral("pending"))
        return QStringLiteral("orange");
    if (s == QStringLiteral("partial"))
        return QStringLiteral("blue");
    if (s == QStringLiteral("completed"))
        return QStringLiteral("green");
    if (s == QStringLiteral("cancelled"))
        return QStringLiteral("red");
    return QStringLiteral("grey");
}

bool canReceive(const QString &status)
{
    const QString s = status.toLower();
    return s != QStringLiteral("completed") && s != QStringLiteral("cancelled");
}

std::optional<double> parsePrice(const QString &text)
{
    const auto value = NumberText::decimal(text, NumberText::Form::Scientific);
    return value && *value > 0 ? value : std::nullopt;
}

std::optional<qint64> parseQuantity(const QString &text)
{
    const auto value = NumberText::integer(text);
    return value && *value >= 1 ? value : std::nullopt;
}

double editedPrice(const QString &text)
{
    return NumberText::decimal(text, NumberText::Form::Scientific).value_or(0);
}

qint64 editedQuantity(const QString &text)
{
    return NumberText::integer(text).value_or(0);
}

bool lineIsValid(const POItem &line)
{
    return line.unitPrice > 0 && std::isfinite(line.unitPrice) && line.orderedQty >= 1;
}

double linesTotal(const QList<POItem> &lines)
{
    qint64 paise = 0;
    for (const POItem &line : lines)
        paise += Amounts::toPaise(line.lineTotal());
    return Amounts::fromPaise(paise);
}

std::optional<QString> addLineProblem(bool productChosen, const QString &priceText, const QString &qtyText)
{
    if (!productChosen)
        return QStringLiteral("Please select a product");
    if (!parsePrice(priceText))
        return QStringLiteral("Invalid price");
    if (!parseQuantity(qtyText))
        return QStringLiteral("Invalid quantity");
    return std::nullopt;
}

std::optional<QString> submitProblem(bool supplierChosen, const QList<POItem> &lines)
{
    if (!supplierChosen)
        return QStringLiteral("Please select a supplier");
    if (lines.isEmpty())
        return QStringLiteral("Please add at least one item");
    for (const POItem &line : lines) {
        if (!(line.unitPrice > 0) || !std::isfinite(line.unitPrice))
            return QStringLiteral("Invalid price");
        if (line.orderedQty < 1)
            return QStringLiteral("Invalid quantity");
    }
    return std::nullopt;
}

std::optional<qint64> acceptedReceiveQty(const QString &text, qint64 remaining)
{
    bool ok = false;
    qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        value = 0;
    if (value > remaining)
        return std::nullopt;
    return value;
}

QList<ReceiptEntry> receiptEntries(const PurchaseOrder &order, const QHash<int, qint64> &perLine)
{
    QList<ReceiptEntry> entries;
    for (int i = 0; i < order.orderItems.size(); ++i) {
        const OrderItem &line = order.orderItems[i];
        const qint64 qty = std::min(perLine.value(i, 0), line.remainingQty());
        if (qty <= 0)
            continue;
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const ReceiptEntry &e) { return e.productId == line.productId; });
        if (same != entries.end())
            same->receivedQty += qty;
        else
            entries.append(ReceiptEntry{line.productId, qty});
    }
    return entries;
}

QString pdfBaseName(const PurchaseOrder &order)
{
    const QString number = order.orderNo.trimmed().isEmpty() ? order.id : order.orderNo.trimmed();
    if (number.startsWith(QStringLiteral("PO-"), Qt::CaseInsensitive))
        return number;
    return QStringLiteral("PO-") + number;
}

} // namespace PurchaseOrderRules
