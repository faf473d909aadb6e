#include "DashboardRules.h"
#include "format/Amounts.h"
#include "shell/Pages.h"
#include "format/Formatters.h"
#include "models/AnalyticsModels.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace DashboardRules {

QString greeting(const QTime &time)
{
    const int hour = time.hour();
    if (hour < 12)
        return QStringLiteral("Good Morning,");
    if (hour < 17)
        return QStringLiteral("Good Afternoon,");
    return QStringLiteral("Good Evening,");
}

QString greetingIcon(const QTime &time)
{
    const int hour = time.hour();
    if (hour < 12)
        return QStringLiteral("sun");
    if (hour < 17)
        return QStringLiteral("sunset");
    return QStringLiteral("moon");
}

bool isWide(double width) { return width > 600; }

QString wholeRupees(double value)
{
    const QString figure = Formatters::indianGrouped(std::abs(value));
    // A loss that rounds to nothing is not shown as negative.
    const bool negative = value < 0 && figure != QLatin1String("0");
    return (negative ? QStringLiteral("-₹") : QStringLiteral("₹")) + figure;
}

QString yAxisLabel(double value)
{
    if (value >= 100000)
        return QStringLiteral("₹") + Amounts::fixedAmountText(value / 100000, 1) + QStringLiteral("L");
    if (value >= 1000)
        return QStringLiteral("₹") + Amounts::fixedAmountText(value / 1000, 0) + QStringLiteral("k");
    return QStringLiteral("₹") + Amounts::fixedAmountText(value, 0);
}

double upperBound(double best)
{
    if (!(best > 0))
        return 10;
    // Rounded to whole rupees first so that 12,000 × 1.15 (13,799.999…) stays under 15,000.
    const double padded = std::round(best * 1.15 * 100) / 100;
    return std::ceil(padded / 5000) * 5000;
}

double gridStep(double upper) { return upper > 10000 ? upper / 4 : 2500; }

SalesTrend SalesTrend::of(const QJsonArray &dailySales, const QDate &today)
{
    SalesTrend t;
    t.today = today;
    t.totals = QList<double>(today.isValid() ? today.day() : 0, 0.0);
    for (const QJsonValue &value : dailySales) {
        const QJsonObject entry = value.toObject();
        const std::optional<QDateTime> when = AnalyticsRecord::dailySalesDate(entry);
        if (!when)
            continue;
        // The day as the text names it, in the zone it carries.
        const QDate day = when->date();
        if (day.year() != today.year() || day.month() != today.month() || day.day() > t.days())
            continue;
        t.totals[day.day() - 1] += AnalyticsRecord::dailySalesAmount(entry);
    }
    double best = 0;
    for (double v : std::as_const(t.totals))
        best = std::max(best, v);
    t.upper = upperBound(best);
    t.grid = gridStep(t.upper);
    return t;
}

QList<int> SalesTrend::labelledDays(double areaWidth) const
{
    const int d = days();
    int step = 1;
    if (d >= 15)
        step = int(std::ceil(d / (areaWidth >= 500 ? 6.0 : 4.0)));
    QList<int> out;
    for (int day = 1; day <= d; day += step)
        out << day;
    return out;
}

double SalesTrend::width(double available) const
{
    if (days() <= 7)
        return available;
    return std::max(available, std::min(44.0 * days(), 1400.0));
}

QVariantList SalesTrend::yTicks() const
{
    QVariantList out;
    // Counted in steps so that rounding never adds or loses the top line.
    const int lines = int(std::floor(upper / grid + 1e-9));
    for (int i = 0; i <= lines; ++i)
        out << QVariantMap{{QStringLiteral("value"), i * grid}, {QStringLiteral("label"), yAxisLabel(i * grid)}};
    return out;
}

QVariantList SalesTrend::xTicks(double areaWidth) const
{
    QVariantList out;
    for (int day : labelledDays(areaWidth))
        out << QVariantMap{{QStringLiteral("value"), day}, {QStringLiteral("label"), dayLabel(day)}};
    return out;
}

QString SalesTrend::dateText(int day) const
{
    if (day < 1 || day > days())
        return {};
    return Formatters::formatDateTime(QDateTime(QDate(today.year(), today.month(), day), QTime(0, 0)),
                                      Formatters::kDayMonthYear);
}

QString SalesTrend::amountText(int day) const
{
    return day < 1 || day > days() ? QString() : wholeRupees(totals[day - 1]);
}

QList<Entry> quickActions()
{
    return {
        {Page::Pos, QStringLiteral("New Sale"), QStringLiteral("cart"), QStringLiteral("blue")},
        {Page::ProductList, QStringLiteral("Products"), QStringLiteral("package"), QStringLiteral("orange"), true},
        {Page::OrdersList, QStringLiteral("Orders"), QStringLiteral("receipt"), QStringLiteral("green"), true},
        {Page::CustomerList, QStringLiteral("Customers"), QStringLiteral("people"), QStringLiteral("bluegrey")},
        {Page::SupplierList, QStringLiteral("Suppliers"), QStringLiteral("truck"), QStringLiteral("red"), true},
        {Page::PurchaseOrderList, QStringLiteral("Purchases"), QStringLiteral("clipboard"), QStringLiteral("grey"), true},
    };
}

QList<Entry> drawerEntries()
{
    const QString none;
    return {
        {QStringLiteral("close"), QStringLiteral("Dashboard"), QStringLiteral("dashboard"), none, false, false},
        {Page::Pos, QStringLiteral("New Sale"), QStringLiteral("cart"), none},
        {Page::CustomerList, QStringLiteral("Customers"), QStringLiteral("people"), none},
        {Page::OrdersList, QStringLiteral("Orders"), QStringLiteral("receipt"), none, true},
        {Page::WaitingSales, QStringLiteral("Waiting Sales"), QStringLiteral("hourglass"), none},
        {Page::ProductList, QStringLiteral("Products"), QStringLiteral("package"), none, true},
        {Page::SupplierList, QStringLiteral("Suppliers"), QStringLiteral("truck"), none, true},
        {Page::PurchaseOrderList, QStringLiteral("Purchase Orders"), QStringLiteral("clipboard"), none, true},
        {Page::CashierManagement, QStringLiteral("Cashiers"), QStringLiteral("person_add"), none, true},
        {QStringLiteral("divider"), QString(), QString(), none, false, false},
        {Page::Profile, QStringLiteral("Profile"), QStringLiteral("person"), none},
        {Page::Notification, QStringLiteral("Notifications"), QStringLiteral("bell"), none},
        {Page::AppInfo, QStringLiteral("App Info"), QStringLiteral("info"), none},
        {QStringLiteral("privacy"), QStringLiteral("Privacy Policy"), QStringLiteral("lock"), none, false, false},
        {QStringLiteral("terms"), QStringLiteral("Terms & Conditions"), QStringLiteral("document"), none, false, false},
    };
}

QString notificationsTitle(int unread)
{
    return unread >= 1 ? QStringLiteral("Notifications (%1)").arg(unread) : QStringLiteral("Notifications");
}

QString initial(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("U") : trimmed.left(1).toUpper();
}

} // namespace DashboardRules
