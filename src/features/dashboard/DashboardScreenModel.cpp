/*
 * Backs the home screen by turning the providers' current state into texts, row lists and layout
 * numbers. Texts and chart values are computed when read, so emitting changed is enough to renew
 * them; the three row lists are rebuilt by refreshLists instead. The first data load waits until
 * start has run and a user id is known, whichever comes last, and happens once; refreshAsync
 * repeats it on demand. Coroutines hold a QPointer to the model and test it after a wait, as the
 * model may be destroyed meanwhile.
 */
#include "DashboardScreenModel.h"
#include "format/Formatters.h"
#include "shell/Pages.h"
#include "errors/AppException.h"
#include "lists/DisplayRowsModel.h"
#include "models/AnalyticsModels.h"
#include "providers/AnalyticsProvider.h"
#include "providers/AuthProvider.h"
#include "providers/NotificationProvider.h"
#include "providers/ProductProvider.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

#include <QCoreApplication>
#include <algorithm>
#include <QJsonObject>

namespace {
// A value of another JSON type counts as missing, so callers need only test for empty.
QString textOf(const QJsonValue &v) { return v.isString() ? v.toString() : QString(); }

// Top movers and dead stock: rows keyed by position, as the same product may be listed twice.
QList<QVariantMap> productRows(const QJsonArray &entries, qsizetype limit, bool deadStock)
{
    // An entry that is no JSON object is read as an empty one and still takes a row, which keeps
    // the key equal to the position in the source.
    QList<QVariantMap> rows;
    for (qsizetype i = 0; i < entries.size() && i < limit; ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const QString figure = deadStock ? QStringLiteral("Stock: %1").arg(AnalyticsRecord::stockText(entry))
                                         : QStringLiteral("%1 Sold").arg(AnalyticsRecord::totalSoldText(entry));
        rows << QVariantMap{{QStringLiteral("key"), QString::number(i)},
                            {QStringLiteral("name"), AnalyticsRecord::productName(entry)},
                            {QStringLiteral("figure"), figure}};
    }
    return rows;
}
}

// The row models are children of this object and live as long as it does, so QML can hold them as
// constant properties; only their rows change. Every row is identified by its "key" role.
DashboardScreenModel::DashboardScreenModel(QObject *parent)
    : ScreenModel(parent),
      m_quickActions(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("glyph"),
                                           QStringLiteral("tone"), QStringLiteral("entryName")},
                                          QStringLiteral("key"), this)),
      m_topMovers(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("figure")},
                                       QStringLiteral("key"), this)),
      m_deadStock(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("figure")},
                                       QStringLiteral("key"), this))
{
    m_minute.setInterval(60 * 1000);
    // Each tick makes QML read the properties again. That moves the greeting on at 12 and 17, and
    // past midnight the chart gains its new day, without any provider having changed.
    connect(&m_minute, &QTimer::timeout, this, &ScreenModel::changed);
    m_minute.start();
}

// Sets the session source. Only the lists are rebuilt here; loading is left to onSession, which
// runs on the provider's later changes and from start. A null provider is accepted and empties the
// quick actions.
void DashboardScreenModel::setAuth(AuthProvider *auth)
{
    m_auth = auth;
    if (auth)
        connect(auth, &AuthProvider::changed, this, &DashboardScreenModel::onSession);
    refreshLists();
}

void DashboardScreenModel::setAnalytics(AnalyticsProvider *analytics)
{
    m_analytics = analytics;
    if (analytics)
        connect(analytics, &AnalyticsProvider::changed, this, [this] {
            // Rows first, then the signal, so that whoever reacts to changed finds the lists up to
            // date.
            refreshLists();
            emit changed();
        });
    refreshLists();
}

// No subscription is needed: the catalogue is only told to fetch, and nothing this model shows is
// read from it.
void DashboardScreenModel::setProducts(ProductProvider *products) { m_products = products; }

void DashboardScreenModel::setNotifications(NotificationProvider *notifications)
{
    m_notifications = notifications;
    if (notifications)
        connect(notifications, &NotificationProvider::changed, this, &ScreenModel::changed);
}

void DashboardScreenModel::contextChanged()
{
    // The quick actions depend on m_navigator knowing their pages, so they are rebuilt with the
    // context.
    refreshLists();
}

QString DashboardScreenModel::greeting() const { return DashboardRules::greeting(now().toLocalTime().time()); }
QString DashboardScreenModel::greetingIcon() const { return DashboardRules::greetingIcon(now().toLocalTime().time()); }

QString DashboardScreenModel::userName() const
{
    const auto user = m_auth ? m_auth->user() : std::nullopt;
    // No user, a name that is not text and a name of blanks all end in "User".
    const QString name = user ? textOf(user->value(QLatin1String("name"))).trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("User") : name;
}

QString DashboardScreenModel::unreadBadge() const
{
    return Formatters::unreadBadge(m_notifications ? m_notifications->unreadCount() : 0);
}

bool DashboardScreenModel::loading() const { return m_analytics && m_analytics->isLoading(); }

QString DashboardScreenModel::totalSalesText() const
{
    return DashboardRules::wholeRupees(m_analytics ? AnalyticsRecord::totalSales(m_analytics->profitData()) : 0);
}

QString DashboardScreenModel::netProfitText() const
{
    return DashboardRules::wholeRupees(m_analytics ? AnalyticsRecord::netProfit(m_analytics->profitData()) : 0);
}

QString DashboardScreenModel::marginText() const
{
    const QString margin = m_analytics ? AnalyticsRecord::marginText(m_analytics->profitData()) : QStringLiteral("0");
    return margin + QStringLiteral("% Margin");
}

bool DashboardScreenModel::profitPositive() const
{
    // Zero counts as positive, and so does having no analytics yet, which matches the ₹0 shown
    // then.
    return !m_analytics || AnalyticsRecord::netProfit(m_analytics->profitData()) >= 0;
}

// Builds the chart data afresh on each call from the daily sales and the local date. The chart
// properties and tooltips all go through here, so they agree as long as neither has changed
// between two reads.
DashboardRules::SalesTrend DashboardScreenModel::trend() const
{
    return DashboardRules::SalesTrend::of(m_analytics ? m_analytics->dailySales() : QJsonArray(),
                                          now().toLocalTime().date());
}

bool DashboardScreenModel::hasTrend() const { return m_analytics && !m_analytics->dailySales().isEmpty(); }

QVariantList DashboardScreenModel::trendValues() const
{
    QVariantList out;
    // Position 0 holds day 1, so a tooltip's day is the position plus one.
    for (double v : trend().totals)
        out << v;
    return out;
}

void DashboardScreenModel::refreshLists()
{
    QList<QVariantMap> actions;
    // Without a session or navigator neither role nor pages can be checked, so the list is emptied
    // rather than shown unfiltered.
    if (m_auth && m_navigator) {
        Navigator *navigator = m_navigator;
        const auto shown = DashboardRules::visible(DashboardRules::quickActions(), m_auth->role(),
                                                   [navigator](const QString &page) { return navigator->hasPage(page); });
        for (const auto &e : shown) {
            // The till, customers and orders keep the names the UI tests press.
            QString entryName = e.key == QLatin1String("PosScreen")            ? QStringLiteral("posEntry")
                                : e.key == QLatin1String("CustomerListScreen") ? QStringLiteral("customersEntry")
                                : e.key == QLatin1String("OrdersListScreen")   ? QStringLiteral("ordersEntry")
                                                                               : e.key + QStringLiteral("Entry");
            actions << QVariantMap{{QStringLiteral("key"), e.key}, {QStringLiteral("title"), e.title},
                                   {QStringLiteral("glyph"), e.icon}, {QStringLiteral("tone"), e.tone},
                                   {QStringLiteral("entryName"), entryName}};
        }
    }
    m_quickActions->setRows(actions);
    const QJsonArray top = m_analytics ? m_analytics->topSelling() : QJsonArray();
    const QJsonArray dead = m_analytics ? m_analytics->deadStock() : QJsonArray();
    // Top movers are shown in full, dead stock is cut to its first five entries.
    m_topMovers->setRows(productRows(top, top.size(), false));
    m_deadStock->setRows(productRows(dead, 5, true));
}

// Opens the gate for onSession and runs it at once, in case the session is already there. Set the
// update check before this call: one set later runs only on a refresh.
void DashboardScreenModel::start()
{
    m_started = true;
    onSession();
}

// Runs at start and on each session change. Before start it only renews what is shown; afterwards
// it also begins the first data load and the first update check, each guarded by its own flag.
void DashboardScreenModel::onSession()
{
    refreshLists();
    emit changed();
    if (!m_started)
        return;
    const QString userId = m_auth ? m_auth->userId().value_or(QString()) : QString();
    if (!m_dataLoadStarted && !userId.isEmpty()) {
        // Set before the timer fires, so a second session change in between cannot queue another
        // load.
        m_dataLoadStarted = true;
        // Right after the current task, both at once; neither waits for the other.
        QTimer::singleShot(0, this, [this, userId] {
            // The tasks are not awaited here, so the second fetch begins while the first may still
            // be waiting. Naming this as the timer's context means nothing runs if the model is
            // gone by then.
            if (m_products)
                reportFailure(m_products->fetchProducts());
            if (m_analytics)
                reportFailure(m_analytics->fetchDashboardData(userId));
        });
    }
    // Outside the user id test on purpose: the check also runs while nobody is signed in.
    if (!m_updateCheckStarted) {
        m_updateCheckStarted = true;
        if (m_updateCheck)
            reportFailure(m_updateCheck(false));
    }
}

// Awaits a load nobody else waits for and shows its error in the message bar. The task is taken by
// value so that the coroutine owns it until it ends; without this wrapper an exception would go
// unnoticed.
QCoro::Task<void> DashboardScreenModel::reportFailure(QCoro::Task<void> load)
{
    QPointer<DashboardScreenModel> self(this);
    QString failure;
    try {
        co_await std::move(load);
    } catch (const std::exception &e) {
        // A refused session is the expiry handler's to tell.
        if (!isSessionRejection(e))
            failure = errorText(e);
    }
    if (self && !failure.isEmpty() && m_messages)
        m_messages->show(failure, MessageBar::Kind::Error);
}

QCoro::Task<void> DashboardScreenModel::refreshAsync()
{
    // A second pull during a running refresh is ignored.
    if (m_refreshing)
        co_return;
    QPointer<DashboardScreenModel> self(this);
    m_refreshing = true;
    emit changed();
    QString failure;
    try {
        // The account record's id, as the session knows it when the record has none.
        QString userId;
        if (m_auth && m_auth->user())
            userId = textOf(m_auth->user()->value(QLatin1String("_id")));
        if (userId.isEmpty() && m_auth)
            userId = m_auth->userId().value_or(QString());
        // The steps run one after another inside one try, so a failure here skips the catalogue
        // and the update check and gives a single message.
        if (m_analytics)
            co_await m_analytics->fetchDashboardData(userId);
        // The first page again: once the first load has seen the last page, a plain next-page
        // load would send nothing and the refresh would leave old stock figures behind.
        if (self && m_products)
            co_await m_products->fetchProducts(true);
        // self is tested first, so no member is touched once the model is gone.
        if (self && m_updateCheck) {
            auto check = m_updateCheck(true);
            co_await std::move(check);
        }
    } catch (const std::exception &e) {
        if (!isSessionRejection(e))
            failure = errorText(e);
    }
    // The early return leaves m_refreshing alone, as it went with the model. On every other path,
    // failed or not, the flag is cleared below.
    if (!self)
        co_return;
    if (!failure.isEmpty() && m_messages)
        m_messages->show(failure, MessageBar::Kind::Error);
    m_refreshing = false;
    emit changed();
}

void DashboardScreenModel::open(const QString &page)
{
    // Only what this role may open, and only pages that exist.
    for (int row = 0; row < m_quickActions->rowCount(); ++row) {
        // The rows refreshLists has already filtered serve as the permission list: an owner-only
        // page asked for by a cashier finds no row, and the call does nothing.
        if (m_quickActions->rowAt(row).value(QStringLiteral("key")).toString() == page) {
            if (m_navigator)
                m_navigator->push(page);
            return;
        }
    }
}

bool DashboardScreenModel::hasNotificationScreen() const
{
    return m_navigator && m_navigator->hasPage(Page::Notification);
}

bool DashboardScreenModel::hasProfileScreen() const
{
    return m_navigator && m_navigator->hasPage(Page::Profile);
}

void DashboardScreenModel::openNotifications()
{
    // The test also covers a missing navigator, so the push needs no check of its own.
    if (hasNotificationScreen())
        m_navigator->push(Page::Notification);
}

void DashboardScreenModel::openProfile()
{
    if (hasProfileScreen())
        m_navigator->push(Page::Profile);
}

QVariantMap DashboardScreenModel::pageLayout(double width) const
{
    const double margin = DashboardRules::isWide(width) ? 32 : 16;
    // A 600-pixel window leaves 600 - 32 = 568; 1,400 leaves 1,336 and is capped at 1,200. Below
    // twice the margin the result is held at 0, not negative.
    return {{QStringLiteral("margin"), margin},
            {QStringLiteral("contentWidth"), std::max(0.0, std::min(width - 2 * margin, 1200.0))}};
}

QVariantMap DashboardScreenModel::tileLayout(bool wide, double width, int n) const
{
    const double tile = wide ? 160 : 100;
    const double gap = wide ? 24 : 16;
    // Six narrow tiles need 6 × 100 + 5 × 16 = 680, so a 360-pixel column scrolls. The inner
    // maximum keeps the gap count at 0 when there are no tiles.
    return {{QStringLiteral("stripWidth"), std::max(width, n * tile + std::max(0, n - 1) * gap)},
            {QStringLiteral("tileWidth"), wide ? 160 : 100},
            {QStringLiteral("tileHeight"), wide ? 160 : 100},
            {QStringLiteral("spacing"), wide ? 24 : 16},
            {QStringLiteral("scrollerHeight"), wide ? 0 : 110}};
}

QVariantMap DashboardScreenModel::profitLayout(bool wide, double width) const
{
    const double gap = 16;
    // Two wide cards share the column with one gap: 800 gives (800 - 16) / 2 = 392 each. Narrow
    // cards keep 240 whatever the width.
    return {{QStringLiteral("cardWidth"), wide ? (width - gap) / 2 : 240.0},
            {QStringLiteral("height"), wide ? 150.0 : 160.0},
            {QStringLiteral("spacing"), gap}};
}

QCoro::Task<void> DashboardScreenModel::exitFlow()
{
    // Pressing back again while the question is open must not stack a second dialog.
    if (m_asking || !m_dialogs)
        co_return;
    m_asking = true;
    QPointer<DashboardScreenModel> self(this);
    const bool leave = co_await m_dialogs->confirm(QStringLiteral("Exit App"), QStringLiteral("Are you sure you want to exit the app?"),
                                                   QStringLiteral("Exit"), QStringLiteral("Cancel"));
    if (!self)
        co_return;
    // Cleared for either answer, so after "Cancel" the next back press asks again.
    m_asking = false;
    if (!leave)
        co_return;
    if (m_quit)
        m_quit();
    else
        QCoreApplication::quit();
}
