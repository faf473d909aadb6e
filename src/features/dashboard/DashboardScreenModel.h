#pragma once
#include <QtQml/qqmlregistration.h>
#include "DashboardRules.h"
#include "ScreenModel.h"
#include "platform/Platform.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <functional>

class AnalyticsProvider;
class AuthProvider;
class DialogHost;
class DisplayRowsModel;
class MessageBar;
class Navigator;
class NotificationProvider;
class ProductProvider;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// The shop's home: greeting, sales and profit, the month's sales chart, quick actions, best
// sellers and dead stock, the bell. Loads the figures once the signed-in user is known and on
// every pull-to-refresh; asks before the application is left.
class DashboardScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString greetingIcon READ greetingIcon NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString totalSalesText READ totalSalesText NOTIFY changed)
    Q_PROPERTY(QString netProfitText READ netProfitText NOTIFY changed)
    Q_PROPERTY(QString marginText READ marginText NOTIFY changed)
    Q_PROPERTY(bool profitPositive READ profitPositive NOTIFY changed)
    Q_PROPERTY(DisplayRowsModel *quickActions READ quickActions CONSTANT)
    Q_PROPERTY(DisplayRowsModel *topMovers READ topMovers CONSTANT)
    Q_PROPERTY(DisplayRowsModel *deadStock READ deadStock CONSTANT)
    Q_PROPERTY(bool hasTrend READ hasTrend NOTIFY changed)
    Q_PROPERTY(int trendDays READ trendDays NOTIFY changed)
    Q_PROPERTY(QVariantList trendValues READ trendValues NOTIFY changed)
    Q_PROPERTY(double trendUpper READ trendUpper NOTIFY changed)
    Q_PROPERTY(QVariantList trendYTicks READ trendYTicks NOTIFY changed)
    Q_PROPERTY(bool trendDots READ trendDots NOTIFY changed)
    Q_PROPERTY(double trendXMin READ trendXMin NOTIFY changed)
    Q_PROPERTY(double trendXMax READ trendXMax NOTIFY changed)
    Q_PROPERTY(bool hasNotificationScreen READ hasNotificationScreen NOTIFY changed)
    Q_PROPERTY(bool hasProfileScreen READ hasProfileScreen NOTIFY changed)
public:
    using UpdateCheck = std::function<QCoro::Task<void>(bool forcePrompt)>;

    explicit DashboardScreenModel(QObject *parent = nullptr);

    void setAuth(AuthProvider *auth);
    void setAnalytics(AnalyticsProvider *analytics);
    void setProducts(ProductProvider *products);
    void setNotifications(NotificationProvider *notifications);
    // The application update check; none until the update service is part of the application.
    void setUpdateCheck(UpdateCheck check) { m_updateCheck = std::move(check); }
    // Ends the run (the window closes); tests record it.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    QString greeting() const;
    QString greetingIcon() const;
    QString userName() const;
    QString unreadBadge() const;
    bool loading() const;
    bool refreshing() const { return m_refreshing; }
    QString totalSalesText() const;
    QString netProfitText() const;
    QString marginText() const;
    bool profitPositive() const;
    DisplayRowsModel *quickActions() const { return m_quickActions; }
    DisplayRowsModel *topMovers() const { return m_topMovers; }
    DisplayRowsModel *deadStock() const { return m_deadStock; }

    DashboardRules::SalesTrend trend() const;
    bool hasTrend() const;
    int trendDays() const { return trend().days(); }
    QVariantList trendValues() const;
    double trendUpper() const { return trend().upper; }
    QVariantList trendYTicks() const { return trend().yTicks(); }
    bool trendDots() const { return trend().dots(); }
    // A single day gets half a day either side, so the axis has a width.
    double trendXMin() const { return trendDays() > 1 ? 1 : 0.5; }
    double trendXMax() const { return trendDays() > 1 ? trendDays() : 1.5; }
    bool hasNotificationScreen() const;
    bool hasProfileScreen() const;

    // Layout figures for a given width.
    Q_INVOKABLE bool isWide(double width) const { return DashboardRules::isWide(width); }
    Q_INVOKABLE double chartWidth(double available) const { return trend().width(available); }
    Q_INVOKABLE QVariantList trendXTicks(double areaWidth) const { return trend().xTicks(areaWidth); }
    Q_INVOKABLE QString tooltipDate(int day) const { return trend().dateText(day); }
    Q_INVOKABLE QString tooltipAmount(int day) const { return trend().amountText(day); }
    // The overview's column at a window width: {margin, contentWidth}; it stops growing at 1,200.
    Q_INVOKABLE QVariantMap pageLayout(double width) const;
    // Quick-action tiles in a column that wide (the width class is the overview's): {tileWidth, tileHeight, spacing, scrollerHeight,
    // stripWidth}; wide
    // tiles wrap, narrow ones scroll sideways in a strip.
    Q_INVOKABLE QVariantMap tileLayout(bool wide, double width, int count) const;
    // Profit cards in a column that wide: {cardWidth, height}; narrow cards scroll sideways.
    Q_INVOKABLE QVariantMap profitLayout(bool wide, double width) const;

    // The first loads: figures and catalogue once a user id is known, the update check once.
    Q_INVOKABLE void start();
    // Pull-to-refresh: figures, then catalogue, then the forced update check.
    Q_INVOKABLE void refresh() { refreshAsync(); }
    QCoro::Task<void> refreshAsync();
    // A quick action this role sees.
    Q_INVOKABLE void open(const QString &page);
    Q_INVOKABLE void openNotifications();
    Q_INVOKABLE void openProfile();
    // The system's back action: asks, then ends the run.
    Q_INVOKABLE void requestExit() { exitFlow(); }
    QCoro::Task<void> exitFlow();

private:
    void onSession();
    void refreshLists();
    QCoro::Task<void> reportFailure(QCoro::Task<void> load);

    QPointer<AuthProvider> m_auth;
    QPointer<AnalyticsProvider> m_analytics;
    QPointer<ProductProvider> m_products;
    QPointer<NotificationProvider> m_notifications;
    UpdateCheck m_updateCheck;
    std::function<void()> m_quit;
    DisplayRowsModel *m_quickActions;
    DisplayRowsModel *m_topMovers;
    DisplayRowsModel *m_deadStock;
    QTimer m_minute; // the greeting follows the hour
    bool m_started = false;
    bool m_dataLoadStarted = false;
    bool m_updateCheckStarted = false;
    bool m_refreshing = false;
    bool m_asking = false;

protected:
    void contextChanged() override;
};
