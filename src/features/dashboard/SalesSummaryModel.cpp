#include "SalesSummaryModel.h"
#include "errors/AppException.h"
#include "lists/DisplayRowsModel.h"
#include "shell/MessageBar.h"

using namespace SalesSummaryRules;

SalesSummaryModel::SalesSummaryModel(QObject *parent)
    : ScreenModel(parent),
      m_categories(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("amount"),
                                         QStringLiteral("color"), QStringLiteral("ringShare"), QStringLiteral("legend")},
                                        QStringLiteral("key"), this)),
      m_payments(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("method"), QStringLiteral("countText"),
                                       QStringLiteral("amountText"), QStringLiteral("glyph"), QStringLiteral("tone")},
                                      QStringLiteral("key"), this)),
      m_recent(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("buyer"), QStringLiteral("when"),
                                     QStringLiteral("amount"), QStringLiteral("status"), QStringLiteral("statusTone"),
                                     QStringLiteral("payment"), QStringLiteral("paymentTone")},
                                    QStringLiteral("key"), this))
{
}

QVariantList SalesSummaryModel::dailyValues() const
{
    QVariantList out;
    for (const Day &d : m_days)
        out << d.sales;
    return out;
}

QStringList SalesSummaryModel::dailyLabels() const
{
    QStringList out;
    for (int i = 0; i < m_days.size(); ++i) {
        // The axis needs distinct categories: a day listed twice keeps its place by a blank.
        QString label = dayLabel(m_days.at(i).date);
        while (out.contains(label))
            label += QLatin1Char(' ');
        out << label;
    }
    return out;
}

QString SalesSummaryModel::dayTooltip(int index) const
{
    return index >= 0 && index < m_days.size() ? SalesSummaryRules::dayTooltip(m_days.at(index)) : QString();
}

QVariantList SalesSummaryModel::dailyTicks() const
{
    QVariantList out;
    const double top = dailyTop();
    for (int i = 0; i <= 4; ++i) {
        const double v = top * i / 4;
        out << QVariantMap{{QStringLiteral("value"), v}, {QStringLiteral("label"), axisLabel(v)}};
    }
    return out;
}

QVariantList SalesSummaryModel::categorySlices() const
{
    QVariantList out;
    for (int i = 0; i < m_categories->rowCount(); ++i) {
        const QVariantMap &row = m_categories->rowAt(i);
        out << QVariantMap{{QStringLiteral("name"), row.value(QStringLiteral("name"))},
                           {QStringLiteral("amount"), row.value(QStringLiteral("amount"))},
                           {QStringLiteral("color"), row.value(QStringLiteral("color"))},
                           {QStringLiteral("share"), row.value(QStringLiteral("ringShare"))}};
    }
    return out;
}

void SalesSummaryModel::apply(const QJsonObject &data)
{
    m_data = data;
    m_dataOrEmpty = data;
    m_headline = headline(data);
    m_days = dailySales(data);
    const QList<CategorySales> categories = extractCategorySales(data);
    double sum = 0;
    for (const CategorySales &c : categories)
        sum += c.amount;
    QList<QVariantMap> rows;
    for (int i = 0; i < categories.size(); ++i) {
        const CategorySales &c = categories.at(i);
        rows << QVariantMap{{QStringLiteral("key"), QString::number(i)},
                            {QStringLiteral("name"), c.name},
                            {QStringLiteral("amount"), c.amount},
                            {QStringLiteral("color"), categoryColor(i)},
                            {QStringLiteral("ringShare"), ringShare(c.amount, sum)},
                            {QStringLiteral("legend"), legendShare(c.amount, sum) + QStringLiteral("  •  ₹") + grouped(c.amount)}};
    }
    m_categories->setRows(rows);
    m_payments->setRows(paymentRows(data));
    m_recent->setRows(recentOrderRows(data));
}

void SalesSummaryModel::start()
{
    if (m_started)
        return;
    m_started = true;
    load();
}

void SalesSummaryModel::setPeriod(const QString &period)
{
    if (period == m_period || (period != QLatin1String("7") && period != QLatin1String("30") && period != QLatin1String("90")))
        return;
    m_period = period;
    emit changed();
    load();
}

QCoro::Task<void> SalesSummaryModel::load()
{
    const QPointer<SalesSummaryModel> self(this);
    // A newer load (another period) supersedes this one: its answers are dropped, so the page
    // never shows one period's figures under another's button.
    const quint64 generation = ++m_generation;
    ++m_inFlight;
    if (!m_data)
        m_loading = true;
    m_refreshing = true;
    emit changed();
    const QString query = rangeQuery(m_period.toInt(), now());
    QString failure;
    try {
        const QString summaryPath = QStringLiteral("/analytics/sales/summary") + query;
        const QJsonValue summary = co_await api().get(summaryPath);
        if (!self)
            co_return;
        if (generation == m_generation) {
            apply(merge(m_dataOrEmpty, summary));
            m_loading = false;
            emit changed();
        }
        const QString insightsPath = QStringLiteral("/analytics/sales/insights") + query;
        const QJsonValue insights = co_await api().get(insightsPath);
        if (!self)
            co_return;
        if (generation == m_generation)
            apply(merge(m_dataOrEmpty, insights));
    } catch (const std::exception &e) {
        // A refused session is the expiry handler's to tell.
        if (!isSessionRejection(e))
            failure = errorText(e);
    }
    if (!self)
        co_return;
    if (generation == m_generation) {
        m_loading = false;
        if (!failure.isEmpty() && m_messages)
            m_messages->show(QStringLiteral("Error loading sales data: ") + failure, MessageBar::Kind::Error);
    }
    m_refreshing = --m_inFlight > 0;
    emit changed();
}
