/*
 * Feeds the operator's console from three providers: sign-in, notifications and platform data.
 * Simple values are computed from the providers on each read, while the sidebar and the owner
 * directory are row models that rebuild() refills when the platform provider or the context
 * changes. start() triggers the first load once a user id is known, and loadMore() then fetches
 * further directory pages until one fails. Sections are addressed by their position in kSections,
 * which the sidebar rows, select() and sectionSource() share. The coroutines test a QPointer to
 * the model after waiting, before they use its members.
 */
#include "SuperAdminConsoleModel.h"
#include "errors/AppException.h"
#include "shell/Pages.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "lists/DisplayRowsModel.h"
#include "models/JsonRead.h"
#include "providers/AuthProvider.h"
#include "providers/NotificationProvider.h"
#include "providers/SuperAdminProvider.h"
#include "shell/SignOut.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

#include <QTimer>
#include <algorithm>

namespace {
// A missing key, a null or a number all give an empty string, so callers need one test for
// "nothing to show".
QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// The first letter for an avatar: " anna" gives "A", and a name of blanks gives the fallback.
QString letter(const QString &name, const QString &fallback)
{
    return name.trimmed().isEmpty() ? fallback : name.trimmed().left(1).toUpper();
}

struct SectionEntry {
    const char *label;
    const char *glyph;
    const char *page; // the screen shown in the section; empty: the console's own content
};
// The order must match the Section enum, because its values index this table: Notifications is 2
// and has to find the "bell" entry.
const SectionEntry kSections[] = {{"Overview", "dashboard", ""},
                                  {"Admins Directory", "store", ""},
                                  {"Notifications", "bell", "NotificationScreen"},
                                  {"Profile", "person", "ProfileScreen"},
                                  {"App Info", "info", "AppInfoScreen"}};
} // namespace

SuperAdminConsoleModel::SuperAdminConsoleModel(QObject *parent)
    : ScreenModel(parent),
      m_sections(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("index"), QStringLiteral("label"),
                                       QStringLiteral("glyph")},
                                      QStringLiteral("key"), this)),
      m_owners(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("row"), QStringLiteral("name"),
                                     QStringLiteral("email"), QStringLiteral("shopType"), QStringLiteral("initial")},
                                    QStringLiteral("key"), this))
{
    // Gives the sidebar its rows before any provider is set; the owner rows start empty.
    rebuild();
}

// The previous provider is disconnected so that it can no longer trigger rebuilds. Rows are
// refilled before changed() goes out, so listeners find rows and figures in step.
void SuperAdminConsoleModel::setSuperAdmin(SuperAdminProvider *holder)
{
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = holder;
    if (holder)
        connect(holder, &SuperAdminProvider::changed, this, [this] {
            rebuild();
            emit changed();
        });
    rebuild();
    emit changed();
}

void SuperAdminConsoleModel::setAuth(AuthProvider *auth)
{
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (auth)
        connect(auth, &AuthProvider::changed, this, [this] {
            emit changed();
            // The user id may become known only after the first frame. Running start() again then
            // does the load it had to skip, and its flags keep finished work from being repeated.
            if (m_started)
                start();
        });
    emit changed();
}

void SuperAdminConsoleModel::setNotifications(NotificationProvider *notifications)
{
    m_notifications = notifications;
    if (notifications)
        connect(notifications, &NotificationProvider::changed, this, &ScreenModel::changed);
    emit changed();
}

void SuperAdminConsoleModel::contextChanged()
{
    // Which sections are listed depends on the navigator's pages, so the rows are refilled before
    // listeners are told.
    rebuild();
    emit changed();
}

QString SuperAdminConsoleModel::name() const
{
    const auto user = m_auth ? m_auth->user() : std::nullopt;
    const QString n = user ? textOf(*user, "name") : QString();
    return n.isEmpty() ? QStringLiteral("Super Admin") : n;
}

QString SuperAdminConsoleModel::email() const
{
    const auto user = m_auth ? m_auth->user() : std::nullopt;
    return user ? textOf(*user, "email") : QString();
}

QString SuperAdminConsoleModel::initial() const
{
    // Reads the stored name rather than name(), and falls back to "S", the initial of the "Super
    // Admin" that name() shows instead.
    const auto user = m_auth ? m_auth->user() : std::nullopt;
    return letter(user ? textOf(*user, "name") : QString(), QStringLiteral("S"));
}

QString SuperAdminConsoleModel::subtitle() const
{
    const QString role = m_auth ? m_auth->role() : QString();
    // The role is copied because replace() changes the string in place. "super_admin" ends up as
    // "SUPER ADMIN".
    return name() + QStringLiteral(" • ") + QString(role).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QString SuperAdminConsoleModel::unreadBadge() const
{
    return Formatters::unreadBadge(m_notifications ? m_notifications->unreadCount() : 0);
}

bool SuperAdminConsoleModel::hasNotificationScreen() const
{
    return m_navigator && m_navigator->hasPage(Page::Notification);
}

bool SuperAdminConsoleModel::statsLoading() const { return m_holder && m_holder->isStatsLoading(); }

QString SuperAdminConsoleModel::figureText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("0");
    return JsonRead::textForm(value);
}

QString SuperAdminConsoleModel::totalShops() const
{
    // Without a provider a null value is passed on, which figureText turns into "0".
    return figureText(m_holder ? m_holder->stats().value(QLatin1String("totalShops")) : QJsonValue());
}

QString SuperAdminConsoleModel::totalCashiers() const
{
    return figureText(m_holder ? m_holder->stats().value(QLatin1String("totalCashiers")) : QJsonValue());
}

QJsonArray SuperAdminConsoleModel::registrationStats() const
{
    return m_holder ? m_holder->stats().value(QLatin1String("registrationStats")).toArray() : QJsonArray();
}

// One number for each month; an unreadable count becomes 0 rather than being skipped, so the list
// stays in step with registrationLabels().
QVariantList SuperAdminConsoleModel::registrationCounts() const
{
    QVariantList out;
    for (const QJsonValue &v : registrationStats())
        out << JsonRead::number(v.toObject().value(QLatin1String("count"))).value_or(0);
    return out;
}

QStringList SuperAdminConsoleModel::registrationLabels() const
{
    QStringList out;
    for (const QJsonValue &v : registrationStats()) {
        const QJsonObject o = v.toObject();
        auto part = [&o](const char *key) {
            const QJsonValue p = o.value(QLatin1String(key));
            return p.isUndefined() || p.isNull() ? QString() : JsonRead::textForm(p);
        };
        // Trimming removes the space left over when the month or the year is missing, and a month
        // with neither gives an empty label that still holds its place.
        out << (part("month") + QLatin1Char(' ') + part("year")).trimmed();
    }
    return out;
}

// With counts of 3 and 10 the result is 12, a best of 5 gives 6, and a best of 4 gives 5. The
// search starts at 0, so months that are all zero or unreadable also give 5.
double SuperAdminConsoleModel::registrationTop(const QJsonArray &stats)
{
    if (stats.isEmpty())
        return 10;
    double best = 0;
    for (const QJsonValue &v : stats)
        best = std::max(best, JsonRead::number(v.toObject().value(QLatin1String("count"))).value_or(0));
    return best >= 5 ? best * 1.2 : 5;
}

// True only while the list is empty, so fetching a further page does not count as the directory
// loading.
bool SuperAdminConsoleModel::directoryLoading() const
{
    return m_holder && m_holder->isAdminsLoading() && m_holder->users().isEmpty();
}

bool SuperAdminConsoleModel::hasMoreOwners() const { return m_holder && m_holder->hasMorePages(); }

QVariantMap SuperAdminConsoleModel::ownerDetails(const QJsonObject &owner)
{
    auto countText = [&owner](const char *key) {
        const QJsonValue v = owner.value(QLatin1String(key));
        return v.isUndefined() || v.isNull() ? QStringLiteral("0") : JsonRead::textForm(v);
    };
    const QString name = textOf(owner, "name");
    const QString email = textOf(owner, "email");
    const QString shopType = textOf(owner, "shopType");
    const double sales = JsonRead::number(owner.value(QLatin1String("totalSales"))).value_or(0);
    // A missing or unreadable date says so rather than inventing one.
    const auto joined = Formatters::parseIsoDateTime(textOf(owner, "createdAt"));
    // The date is shown in local time, so a moment late in the UTC day can appear as the next day
    // further east.
    const QString joinedText = joined ? joined->toLocalTime().toString(QStringLiteral("yyyy-MM-dd"))
                                      : QStringLiteral("Unknown");
    auto row = [](const char *glyph, const char *label, const QString &value) {
        return QVariantMap{{QStringLiteral("glyph"), QString::fromLatin1(glyph)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("value"), value}};
    };
    return {{QStringLiteral("initial"), letter(name, QStringLiteral("A"))},
            {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Unnamed") : name},
            {QStringLiteral("email"), email.isEmpty() ? QStringLiteral("No email") : email},
            {QStringLiteral("rows"),
             QVariantList{row("category", "Shop Category", shopType.isEmpty() ? QStringLiteral("N/A") : shopType),
                          row("people", "Total Active Cashiers", countText("cashiersCount")),
                          row("package", "Total Stock Patterns", countText("productsCount")),
                          row("payment", "All-Time Sales Processed",
                              QStringLiteral("₹") + Amounts::fixedAmountText(sales, 0)),
                          row("clipboard", "Joined Platform On", joinedText)}}};
}

// The row counts within the provider's users, the same number that rebuild() stores under "row".
// It is checked again here because the list may have changed since the row was shown.
QVariantMap SuperAdminConsoleModel::details(int row) const
{
    if (!m_holder || row < 0 || row >= m_holder->users().size())
        return {};
    return ownerDetails(m_holder->users().at(row).toObject());
}

// Empty means either a section drawn by the console itself or an index out of range. select() has
// to tell the two apart, so it checks the range first.
QString SuperAdminConsoleModel::pageOf(int section) const
{
    if (section < 0 || section >= int(std::size(kSections)))
        return {};
    return QString::fromLatin1(kSections[section].page);
}

void SuperAdminConsoleModel::rebuild()
{
    QList<QVariantMap> sections;
    for (int i = 0; i < int(std::size(kSections)); ++i) {
        const QString page = pageOf(i);
        // Screens not built yet leave no dead entry behind.
        if (!page.isEmpty() && !(m_navigator && m_navigator->hasPage(page)))
            continue;
        // Key and index keep the position in kSections even when earlier entries are left out.
        // Without a notification screen, Profile is the third row but still has index 3, which
        // select() expects.
        sections << QVariantMap{{QStringLiteral("key"), QString::number(i)},
                                {QStringLiteral("index"), i},
                                {QStringLiteral("label"), QString::fromLatin1(kSections[i].label)},
                                {QStringLiteral("glyph"), QString::fromLatin1(kSections[i].glyph)}};
    }
    m_sections->setRows(sections);

    QList<QVariantMap> owners;
    const QJsonArray users = m_holder ? m_holder->users() : QJsonArray();
    for (qsizetype i = 0; i < users.size(); ++i) {
        const QJsonObject o = users.at(i).toObject();
        const QString name = textOf(o, "name");
        const QString email = textOf(o, "email");
        const QString shopType = textOf(o, "shopType");
        // The key is the position in the list, so it identifies a place in the directory and not a
        // particular owner.
        owners << QVariantMap{{QStringLiteral("key"), QString::number(i)},
                              {QStringLiteral("row"), int(i)},
                              {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Unnamed") : name},
                              {QStringLiteral("email"), email.isEmpty() ? QStringLiteral("No Email") : email},
                              {QStringLiteral("shopType"), shopType.isEmpty() ? QStringLiteral("Unknown Shop") : shopType},
                              {QStringLiteral("initial"), letter(name, QStringLiteral("A"))}};
    }
    m_owners->setRows(owners);
}

// Can be called repeatedly: setAuth() calls it again on each auth change once m_started is set,
// and the two flags below let the load and the update check begin only once.
void SuperAdminConsoleModel::start()
{
    m_started = true;
    const QString userId = m_auth ? m_auth->userId().value_or(QString()) : QString();
    // Without a user id the load is put off and m_loadedOnce stays false, so a later call can
    // still do it.
    if (!userId.isEmpty() && !m_loadedOnce) {
        m_loadedOnce = true;
        loadAll();
    }
    // Stands outside the user test, so the check does not wait for a sign-in.
    if (!m_updateCheckStarted) {
        m_updateCheckStarted = true;
        if (m_updateCheck)
            m_updateCheck(false);
    }
}

// Loads figures, owners and notifications side by side. Only a refresh asked for by the user
// raises m_refreshing; the first load leaves it alone.
QCoro::Task<void> SuperAdminConsoleModel::loadAll(bool showRefresh)
{
    if (!m_holder)
        co_return;
    const QPointer<SuperAdminConsoleModel> self(this);
    if (showRefresh) {
        m_refreshing = true;
        emit changed();
    }
    // A full reload lifts the stop set by a failed page, so loadMore() may ask again.
    m_pageFailed = false;
    // The three start before the first is awaited.
    auto stats = m_holder->fetchDashboardStats();
    auto owners = m_holder->fetchAdminsList(true);
    // The notification error is held back until the other two loads have been awaited, so a
    // failing feed does not cut them short.
    QString failure;
    if (m_notifications) {
        try {
            auto feed = m_notifications->fetchNotifications();
            co_await std::move(feed);
        } catch (const std::exception &e) {
            // A refused session is the expiry handler's to tell.
            if (!isSessionRejection(e))
                failure = errorText(e);
        }
    }
    co_await std::move(stats);
    co_await std::move(owners);
    if (!self)
        co_return;
    if (!failure.isEmpty() && m_messages)
        m_messages->show(QStringLiteral("Failed to load data: ") + failure, MessageBar::Kind::Error);
    if (showRefresh) {
        m_refreshing = false;
        emit changed();
    }
}

QUrl SuperAdminConsoleModel::sectionSource(int section) const
{
    const QString page = pageOf(section);
    return page.isEmpty() || !m_navigator ? QUrl() : m_navigator->urlOf(page);
}

// An unknown index or a section whose page the navigator lacks is ignored, leaving the current
// section in place. Choosing the current section again emits nothing.
void SuperAdminConsoleModel::select(int section)
{
    if (section < 0 || section >= int(std::size(kSections)))
        return;
    // The other screens show in place, beside the sidebar, rather than over the console.
    const QString page = pageOf(section);
    if (!page.isEmpty() && !(m_navigator && m_navigator->hasPage(page)))
        return;
    if (m_section != section) {
        m_section = section;
        emit changed();
    }
}

void SuperAdminConsoleModel::loadMore()
{
    if (!m_pageFailed)
        loadMoreAsync();
}

void SuperAdminConsoleModel::retryPage()
{
    // The flag has to be cleared first, so that the failure notice goes away while the page is
    // fetched again.
    m_pageFailed = false;
    emit changed();
    loadMoreAsync();
}

// Fetches the next directory page unless a fetch is already running or no page is left. That makes
// repeated calls while scrolling harmless.
QCoro::Task<void> SuperAdminConsoleModel::loadMoreAsync()
{
    if (!m_holder || m_holder->isAdminsLoading() || !m_holder->hasMorePages())
        co_return;
    const QPointer<SuperAdminConsoleModel> self(this);
    // Page number and list size are noted before the wait, as they are the only way to tell
    // afterwards whether anything arrived. If page 2 with 40 owners is still page 2 with 40 owners
    // and more pages are due, the fetch counts as failed.
    const int before = m_holder->page();
    const qsizetype listed = m_holder->users().size();
    co_await m_holder->fetchAdminsList();
    if (!self || !m_holder)
        co_return;
    // The holder swallows failures: a page that did not arrive shows up as nothing changed.
    if (m_holder->page() == before && m_holder->users().size() == listed && m_holder->hasMorePages()) {
        m_pageFailed = true;
        emit changed();
    }
}

// m_loggingOut turns away a second press while the first sign-out runs. Signing out may destroy
// this model, so the flag is reset only if it still exists.
QCoro::Task<void> SuperAdminConsoleModel::logoutAsync()
{
    if (m_loggingOut || !m_auth)
        co_return;
    m_loggingOut = true;
    const QPointer<SuperAdminConsoleModel> self(this);
    co_await signOut(m_auth, m_navigator);
    if (self)
        m_loggingOut = false;
}
