#include "Gstr1ExportModel.h"
#include "errors/AppException.h"
#include "lists/OrderPager.h"
#include "models/CustomerRecord.h"
#include "models/SaleOrderRecord.h"
#include "platform/Platform.h"
#include "platform/SaveFolder.h"
#include "providers/AuthProvider.h"
#include "providers/OrderProvider.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"
#include "shell/MessageBar.h"
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QUrl>

namespace {
// With India's offset: a backend in another zone reads the same moment.
QString isoWithZone(const QDateTime &t)
{
    return t.toTimeZone(Gstr1::india()).toString(Qt::ISODateWithMs);
}

// The financial year (April to March) before the month's: a credit note may be issued until
// the November after the year of its sale.
QDateTime returnsSince(QDate month)
{
    const int startYear = month.month() >= 4 ? month.year() : month.year() - 1;
    return Gstr1::monthStart(QDate(startYear - 1, 4, 1));
}
} // namespace

Gstr1ExportModel::Gstr1ExportModel(QObject *parent) : ScreenModel(parent), m_warnings(new QStringListModel(this)) {}

void Gstr1ExportModel::setHolders(OrderProvider *orders, ProductProvider *products, AuthProvider *auth)
{
    m_orders = orders;
    m_products = products;
    m_auth = auth;
}

QDate Gstr1ExportModel::lastMonth(const QDateTime &now)
{
    const QDate today = now.toTimeZone(Gstr1::india()).date();
    return QDate(today.year(), today.month(), 1).addMonths(-1);
}

QDate Gstr1ExportModel::thisMonth() const
{
    return lastMonth(now()).addMonths(1);
}

void Gstr1ExportModel::setMonth(QDate day)
{
    if (!day.isValid() || m_writing)
        return;
    const QDate first = std::clamp(QDate(day.year(), day.month(), 1), firstMonth(), thisMonth());
    if (first == m_month)
        return;
    m_month = first;
    emit monthChanged();
}

QString Gstr1ExportModel::monthText() const
{
    return QLocale::c().toString(m_month, QStringLiteral("MMMM yyyy"));
}

void Gstr1ExportModel::reset()
{
    if (m_writing)
        return;
    setMonth(lastMonth(now()));
    m_folder.clear();
    m_failed = false;
    m_warnings->setStringList({});
    setState({}, 0);
}

void Gstr1ExportModel::setState(const QString &status, double progress)
{
    m_status = status;
    m_progress = progress;
    emit stateChanged();
}

void Gstr1ExportModel::openFolder()
{
    if (m_launcher && !m_folder.isEmpty())
        m_launcher->launch(QUrl::fromLocalFile(m_folder));
}

QCoro::Task<QJsonArray> Gstr1ExportModel::fetchOrders(QDateTime from, QDateTime to, QString status, double base, double span)
{
    OrderQuery q;
    q.startDate = isoWithZone(from);
    q.endDate = isoWithZone(to);
    q.status = status;
    const QPointer<Gstr1ExportModel> self(this);
    const OrderPager::Progress progress = [this, self, base, span](const QJsonArray &, double done) {
        if (self)
            setState(m_status, base + span * done);
    };
    OrderProvider *orders = m_orders;
    co_return co_await OrderPager::fetchAll(orders, q, from, to, progress);
}

// The customer book's name and GSTIN for every buyer the month's orders name by id only.
QCoro::Task<QHash<QString, Gstr1::Buyer>> Gstr1ExportModel::fetchBuyers(QJsonArray orders)
{
    QHash<QString, Gstr1::Buyer> out;
    QSet<QString> ids;
    for (const QJsonValue &v : orders) {
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QLatin1String("customer"));
        const QString carried = SaleOrderRecord::customerInfo(o).value(QLatin1String("gstin")).toString();
        if (id.isString() && !id.toString().isEmpty() && Gst::checkGstin(carried) != Gst::GstinCheck::Valid)
            ids.insert(id.toString());
    }
    const QPointer<Gstr1ExportModel> self(this);
    for (const QString &id : std::as_const(ids)) {
        if (!self)
            co_return out;
        const QString path = QStringLiteral("/customers/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
        const QJsonObject c = (co_await api().get(path)).toObject();
        out.insert(id, {CustomerRecord::name(c), CustomerRecord::gstin(c)});
    }
    co_return out;
}

QCoro::Task<void> Gstr1ExportModel::writeAsync()
{
    if (m_writing || !m_orders)
        co_return;
    if (!m_month.isValid())
        reset();
    const QPointer<Gstr1ExportModel> self(this);
    Gstr1::Input in;
    in.seller = TaxInvoice::Seller::fromUser(m_auth && m_auth->user() ? *m_auth->user() : QJsonObject());
    in.month = m_month;
    m_folder.clear();
    m_warnings->setStringList({});
    if (!in.seller.registered()) {
        m_failed = true;
        setState(QStringLiteral("GSTR-1 is filed by a registered shop: add the shop's GSTIN under Edit Profile → Shop Details"), 0);
        co_return;
    }
    m_writing = true;
    m_failed = false;
    setState(QStringLiteral("Fetching the sales of %1…").arg(monthText()), 0);

    QString error;
    bool rejected = false;
    try {
        const QDateTime from = Gstr1::monthStart(m_month);
        const QDateTime to = Gstr1::monthEnd(m_month);
        // A sale a till sent late is booked after its moment: the month after is looked at too.
        const QDateTime booked = std::max(to, std::min(to.addMonths(1), now()));
        // Arguments named first: GCC 12 destroys some temporaries inside a co_await twice.
        const QString anyStatus;
        const QJsonArray sales = co_await fetchOrders(from, booked, anyStatus, 0, 0.6);
        if (!self)
            co_return;
        setState(QStringLiteral("Fetching the returns of %1…").arg(monthText()), 0.6);
        const QDateTime since = returnsSince(m_month);
        const QString returned = QStringLiteral("returned");
        const QJsonArray returns = co_await fetchOrders(since, to, returned, 0.6, 0.2);
        if (!self)
            co_return;
        for (const QJsonValue &v : sales)
            in.orders.append(v);
        for (const QJsonValue &v : returns)
            in.orders.append(v);
        // Only the orders of the month need their buyers.
        QJsonArray month;
        for (const QJsonValue &v : std::as_const(in.orders)) {
            const QJsonObject o = v.toObject();
            const auto sold = Gstr1::saleMoment(o);
            const auto back = Gstr1::returnMoment(o);
            if ((sold && *sold >= from && *sold < to) || (back && *back >= from && *back < to))
                month.append(v);
        }
        in.orders = month;
        setState(QStringLiteral("Reading the buyers' GSTINs…"), 0.8);
        in.customers = co_await fetchBuyers(month);
        if (!self)
            co_return;
        if (m_products) {
            setState(QStringLiteral("Reading the catalogue…"), 0.9);
            const std::optional<QString> user = m_auth ? m_auth->userId() : std::nullopt;
            if (m_products->hasMore() || m_products->productCount() == 0)
                co_await m_products->fetchAllPages(user);
            if (!self)
                co_return;
            if (m_products)
                in.products = Gstr1::productsById(m_products->products());
        }
    } catch (const std::exception &e) {
        error = errorText(e);
        rejected = isSessionRejection(e);
    }
    if (!self)
        co_return;

    const Gstr1::Result result = error.isEmpty() ? Gstr1::build(in) : Gstr1::Result{};
    QString folder;
    if (error.isEmpty() && !result.files.isEmpty()) {
        const QString docs = documentsFolder();
        if (docs.isEmpty())
            error = QStringLiteral("no Documents folder to write into");
        else {
            // A folder of its own per writing: the utility imports one file per section.
            const QString base = QStringLiteral("GSTR-1 %1").arg(m_month.toString(QStringLiteral("yyyy-MM")));
            folder = QDir(docs).filePath(base);
            for (int n = 2; QFileInfo::exists(folder); ++n)
                folder = QDir(docs).filePath(QStringLiteral("%1 (%2)").arg(base).arg(n));
            for (const Gstr1::File &f : result.files) {
                const QFileInfo name(f.name);
                if (!SaveFolder::save(folder, name.completeBaseName(), QLatin1Char('.') + name.suffix(), f.bytes, &error))
                    break;
            }
            if (error.isEmpty())
                SaveFolder::save(folder, QStringLiteral("notes"), QStringLiteral(".txt"), result.notes, &error);
        }
    }

    m_writing = false;
    m_warnings->setStringList(result.warnings);
    if (!error.isEmpty()) {
        m_failed = true;
        qDebug().noquote() << QStringLiteral("GSTR-1 Error: ") + error;
        setState(QStringLiteral("Error: ") + error, 0);
        if (m_messages && !rejected) // the expiry handler tells of a refused session
            m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
        co_return;
    }
    if (result.files.isEmpty()) {
        setState(QStringLiteral("No sales or returns in %1: nothing to write").arg(monthText()), 1);
        co_return;
    }
    m_folder = folder;
    const QString where = QDir::toNativeSeparators(folder);
    setState(QStringLiteral("Wrote %1 files for %2 (sales: %3, returns: %4) to %5")
                 .arg(result.files.size()).arg(monthText()).arg(result.invoices).arg(result.creditNotes).arg(where),
             1);
    if (m_messages)
        m_messages->show(QStringLiteral("GSTR-1 files for %1 saved to %2").arg(monthText(), where), MessageBar::Kind::Success, 6000);
}
