#include "models/UpiLink.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "models/SaleOrderRecord.h"
#include <QUrl>

namespace UpiLink {

namespace {
QString encoded(const QString &value)
{
    // Everything but letters, digits and - . _ ~ is escaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

QString payLink(const QString &upiId, const QString &payeeName, qint64 amountPaise, const QString &note)
{
    const QString vpa = upiId.trimmed();
    if (!isUpiId(vpa) || amountPaise <= 0)
        return {};
    QString link = QStringLiteral("upi://pay?pa=") + encoded(vpa);
    if (!payeeName.trimmed().isEmpty())
        link += QStringLiteral("&pn=") + encoded(payeeName.trimmed());
    link += QStringLiteral("&am=%1.%2").arg(amountPaise / 100).arg(amountPaise % 100, 2, 10, QLatin1Char('0'));
    link += QStringLiteral("&cu=INR");
    if (!note.trimmed().isEmpty())
        link += QStringLiteral("&tn=") + encoded(note.trimmed());
    return link;
}

QString payeeName(const ShopDetails &shop)
{
    return shop.upiPayeeName.trimmed().isEmpty() ? shop.legalName.trimmed() : shop.upiPayeeName.trimmed();
}

QString forReceipt(const ShopDetails &shop, const QJsonObject &order)
{
    namespace R = SaleOrderRecord;
    const R::Settlement s = R::settlement(R::totalPrice(order), R::payedAmount(order, R::totalPrice(order)), R::creditUsed(order));
    const QJsonValue invoiceNo = order.value(QLatin1String("invoiceNo"));
    const QString note = invoiceNo.isString() && !invoiceNo.toString().trimmed().isEmpty()
        ? invoiceNo.toString().trimmed()
        : R::id(order).isEmpty() ? QString() : Formatters::shortOrderNumber(R::id(order));
    return payLink(shop.upiId, payeeName(shop), Amounts::toPaise(s.dueWhole), note);
}

} // namespace UpiLink
