#pragma once
#include <QtQml/qqmlregistration.h>
#include "SalesSummaryRules.h"
#include "ScreenModel.h"
#include "platform/Platform.h"
#include "services/ApiService.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QVariantList>

class DisplayRowsModel;
class MessageBar;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// The dashboard's "Sales Summary" tab: the last 7, 30 or 90 days from the two analytics
// answers, merged as they arrive. It keeps its own data; no holder shares it.
class SalesSummaryModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString period READ period NOTIFY changed)
    Q_PROPERTY(QString periodText READ periodText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool hasData READ hasData NOTIFY changed)
    Q_PROPERTY(double totalSales READ totalSales NOTIFY changed)
    Q_PROPERTY(double totalOrders READ totalOrders NOTIFY changed)
    Q_PROPERTY(double averageOrder READ averageOrder NOTIFY changed)
    Q_PROPERTY(bool hasDaily READ hasDaily NOTIFY changed)
    Q_PROPERTY(QVariantList dailyValues READ dailyValues NOTIFY changed)
    Q_PROPERTY(QStringList dailyLabels READ dailyLabels NOTIFY changed)
    Q_PROPERTY(double dailyTop READ dailyTop NOTIFY changed)
    Q_PROPERTY(int barWidth READ barWidth NOTIFY changed)
    Q_PROPERTY(DisplayRowsModel *categories READ categories CONSTANT)
    Q_PROPERTY(DisplayRowsModel *payments READ payments CONSTANT)
    Q_PROPERTY(DisplayRowsModel *recentOrders READ recentOrders CONSTANT)
public:
    explicit SalesSummaryModel(QObject *parent = nullptr);

    QString period() const { return m_period; }
    QString periodText() const { return QStringLiteral("Showing last %1 days").arg(m_period); }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    bool hasData() const { return m_data.has_value(); }
    const QJsonObject &data() const { return m_dataOrEmpty; }
    double totalSales() const { return m_headline.totalSales; }
    double totalOrders() const { return m_headline.totalOrders; }
    double averageOrder() const { return m_headline.averageOrderValue; }
    bool hasDaily() const { return !m_days.isEmpty(); }
    QVariantList dailyValues() const;
    QStringList dailyLabels() const;
    double dailyTop() const { return SalesSummaryRules::dailyTop(m_days); }
    int barWidth() const { return SalesSummaryRules::barWidth(int(m_days.size())); }
    DisplayRowsModel *categories() const { return m_categories; }
    DisplayRowsModel *payments() const { return m_payments; }
    DisplayRowsModel *recentOrders() const { return m_recent; }

    // Texts and figures for the view.
    Q_INVOKABLE QString grouped(double value) const { return SalesSummaryRules::grouped(value); }
    Q_INVOKABLE QString dayTooltip(int index) const;
    Q_INVOKABLE bool dayLabelsFit(double plotWidth) const
    {
        return SalesSummaryRules::dayLabelsFit(plotWidth, int(dailyLabels().size()));
    }
    // Axis ticks of the daily chart: [{value, label}], five bands from 0 to the top.
    Q_INVOKABLE QVariantList dailyTicks() const;
    // The ring's sections in order: [{name, amount, color, share}].
    Q_INVOKABLE QVariantList categorySlices() const;
    Q_INVOKABLE QVariantMap cardLayout(double width) const { return SalesSummaryRules::cardLayout(width); }

    // When the tab is first shown.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh() { load(); }
    // "7", "30" or "90"; choosing the current one does nothing.
    Q_INVOKABLE void setPeriod(const QString &period);

    QCoro::Task<void> load();

private:
    void apply(const QJsonObject &data);

    QString m_period = QStringLiteral("30");
    std::optional<QJsonObject> m_data;
    QJsonObject m_dataOrEmpty;
    SalesSummaryRules::Headline m_headline;
    QList<SalesSummaryRules::Day> m_days;
    DisplayRowsModel *m_categories;
    DisplayRowsModel *m_payments;
    DisplayRowsModel *m_recent;
    bool m_started = false;
    bool m_loading = false;
    bool m_refreshing = false;
    quint64 m_generation = 0;
    int m_inFlight = 0;
};
