#pragma once
#include <QDate>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantMap>

// The dashboard's display rules, free of any window: greeting, badges, money texts, width
// classes, the month's sales chart and the entries each role may open.
namespace DashboardRules {

// "Good Morning," before 12, "Good Afternoon," from 12 to 16, "Good Evening," from 17.
QString greeting(const QTime &time);
// The greeting badge's icon, changing at the same hours.
QString greetingIcon(const QTime &time);
// The overview is wide above 600 pixels; exactly 600 is narrow.
bool isWide(double width);
// "₹" + whole rupees with Indian grouping; a loss keeps its sign in front: -₹1,250.
QString wholeRupees(double value);
// Left axis labels: ₹2.5L from 1,00,000, ₹12k from 1,000, else ₹850.
QString yAxisLabel(double value);
// The chart's ceiling: 10 without sales, else 115% of the best day rounded up to 5,000.
double upperBound(double best);
// Grid lines: four bands above 10,000, else every 2,500.
double gridStep(double upperBound);

// One month's daily sales, days 1 to today, as the chart draws them.
struct SalesTrend {
    QDate today;
    QList<double> totals; // totals[d - 1] is day d
    double upper = 10;
    double grid = 2500;

    static SalesTrend of(const QJsonArray &dailySales, const QDate &today);
    int days() const { return int(totals.size()); }
    bool dots() const { return days() < 16; }
    // Days that carry a label on an area that wide: all below 15 days, else every
    // ⌈D ÷ 6⌉ days (⌈D ÷ 4⌉ under 500 pixels), from day 1.
    QList<int> labelledDays(double areaWidth) const;
    static QString dayLabel(int day) { return QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')); }
    // The chart's width in an area that wide; wider than the area means it scrolls sideways.
    double width(double available) const;
    // Grid values from 0 to the ceiling with their labels: [{value, label}].
    QVariantList yTicks() const;
    QVariantList xTicks(double areaWidth) const;
    // The tooltip of one day: its date ("05 Mar 2025") and its total ("₹350").
    QString dateText(int day) const;
    QString amountText(int day) const;
};

// What a role may open. `entry` names a page or an action ("close", "privacy", "terms",
// "divider"); `ownerOnly` entries are hidden from cashiers.
struct Entry {
    QString key;     // page name or action
    QString title;
    QString icon;    // file name in the icon set
    QString tone;    // AppTheme.tone() name of its badge
    bool ownerOnly = false;
    bool isPage = true;
};
// The quick actions in order; the caller drops those whose page is not registered yet.
QList<Entry> quickActions();
// The drawer's entries in order, the divider included.
QList<Entry> drawerEntries();
// Those a user of `role` sees, with pages limited to the registered ones.
template<typename HasPage>
QList<Entry> visible(const QList<Entry> &entries, const QString &role, HasPage hasPage)
{
    const bool owner = role == QLatin1String("admin");
    QList<Entry> out;
    for (const Entry &e : entries)
        if ((owner || !e.ownerOnly) && (!e.isPage || hasPage(e.key)))
            out << e;
    return out;
}
// "Notifications" or "Notifications (120)": the full count, unlike the bell.
QString notificationsTitle(int unread);
// The drawer header's letter: the name's first character upper-cased, "U" without a name.
QString initial(const QString &name);

} // namespace DashboardRules
