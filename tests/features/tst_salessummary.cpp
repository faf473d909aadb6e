// The dashboard's sales summary tab: what it asks for, how the two answers merge, and the
// figures it shows (headline, daily bars, categories, payment methods, recent orders).
#include "TestSupport.h"
#include "ModelProbe.h"
#include "dashboard/SalesSummaryModel.h"
#include "dashboard/SalesSummaryRules.h"
#include "lists/DisplayRowsModel.h"
#include "shell/MessageBar.h"
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <ctime>

using Response = FakeHttpServer::Response;
using namespace SalesSummaryRules;

namespace {
class FixedClock : public Clock {
public:
    QDateTime at = QDateTime(QDate(2026, 12, 14), QTime(13, 45, 30, 123));
    QDateTime now() const override { return at; }
};

QJsonObject object(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

QStringList texts(const QList<CategorySales> &items)
{
    QStringList out;
    for (const auto &c : items)
        out << c.name + "=" + QString::number(c.amount);
    return out;
}

struct Summary {
    ApiFixture api;
    FixedClock clock;
    MessageBar messages;
    SalesSummaryModel model;
    QAbstractItemModelTester categoriesTester{model.categories()};
    QAbstractItemModelTester paymentsTester{model.payments()};
    QAbstractItemModelTester recentTester{model.recentOrders()};
    Summary()
    {
        api.signIn();
        model.setContext({.messages = &messages, .clock = &clock, .api = &api.client});
    }
    QStringList queries(const QString &path) const
    {
        QStringList out;
        for (const auto &r : api.server.requestsTo("GET", path))
            out << r.query;
        return out;
    }
};
} // namespace

class TstSalesSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    // Both endpoints with the same range; a period change asks again, the current one does not.
    void periodsAskForTheirDays()
    {
        Summary s;
        s.api.server.on("GET", "/api/analytics/sales/summary", Response::json(200, R"({"summary":{"totalSales":10}})"));
        s.api.server.on("GET", "/api/analytics/sales/insights", Response::json(200, "{}"));
        await(s.model.load());
        s.model.setPeriod("30");
        s.model.setPeriod("7");
        QTRY_VERIFY(!s.model.refreshing());
        const QStringList expected{"startDate=2026-11-14T13:45:30.123&endDate=2026-12-14T13:45:30.123",
                                   "startDate=2026-12-07T13:45:30.123&endDate=2026-12-14T13:45:30.123"};
        QCOMPARE(s.queries("/api/analytics/sales/summary"), expected);
        QCOMPARE(s.queries("/api/analytics/sales/insights"), expected);
        QCOMPARE(s.model.periodText(), QString("Showing last 7 days"));
    }

    // The summary shows as soon as it arrives; a failed insights request keeps it and says so.
    // With nothing loaded, the page knows it has no data. Keys a later answer lacks stay.
    void answersMerge_data()
    {
        QTest::addColumn<int>("summaryStatus");
        QTest::addColumn<int>("insightsStatus");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<double>("totalSales");
        QTest::addColumn<int>("payments");
        QTest::addColumn<QString>("message");
        QTest::newRow("both") << 200 << 200 << true << 5000.0 << 1 << "";
        QTest::newRow("insights fail") << 200 << 500 << true << 5000.0 << 0 << "Error loading sales data: boom";
        QTest::newRow("nothing arrives") << 500 << 200 << false << 0.0 << 0 << "Error loading sales data: boom";
    }
    void answersMerge()
    {
        QFETCH(int, summaryStatus);
        QFETCH(int, insightsStatus);
        QFETCH(bool, hasData);
        QFETCH(double, totalSales);
        QFETCH(int, payments);
        QFETCH(QString, message);
        Summary s;
        const QByteArray boom = R"({"message":"boom"})";
        s.api.server.on("GET", "/api/analytics/sales/summary",
                        Response::json(summaryStatus, summaryStatus == 200 ? R"({"summary":{"totalSales":5000,"totalOrders":12}})" : boom));
        s.api.server.on("GET", "/api/analytics/sales/insights",
                        Response::json(insightsStatus, insightsStatus == 200 ? R"({"paymentMethods":[{"method":"cash","amount":5000}]})" : boom));
        await(s.model.load());
        QCOMPARE(s.model.hasData(), hasData);
        QVERIFY(!s.model.loading());
        QVERIFY(!s.model.refreshing());
        QCOMPARE(s.model.totalSales(), totalSales);
        QCOMPARE(s.model.payments()->rowCount(), payments);
        QCOMPARE(s.messages.text(), message);
        if (hasData && payments) {
            // A later answer without paymentMethods keeps the earlier ones.
            s.api.server.on("GET", "/api/analytics/sales/insights", Response::json(200, R"({"recentOrders":[]})"));
            await(s.model.load());
            QCOMPARE(s.model.payments()->rowCount(), 1);
        }
    }

    // An older period's answers arriving after a newer period was chosen are dropped.
    void supersededLoadIsDropped()
    {
        Summary s;
        s.api.server.on("GET", "/api/analytics/sales/summary", [](const FakeHttpServer::Request &r) {
            if (r.query.startsWith("startDate=2026-11-14")) {
                Response hang;
                hang.hang = true;
                return hang;
            }
            return Response::json(200, R"({"summary":{"totalSales":700}})");
        });
        s.api.server.on("GET", "/api/analytics/sales/insights", Response::json(200, "{}"));
        s.model.start();
        QTRY_COMPARE(s.api.server.hungCount(), 1);
        s.model.setPeriod("7");
        QTRY_COMPARE(s.model.totalSales(), 700.0);
        QVERIFY(s.api.server.answerHung(Response::json(200, R"({"summary":{"totalSales":3000}})")));
        QTRY_VERIFY(!s.model.refreshing());
        QCOMPARE(s.model.totalSales(), 700.0);
    }

    void headline_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no summary") << QByteArray("{}") << QStringList{"0", "0", "0"};
        QTest::newRow("grouped") << QByteArray(R"({"summary":{"totalSales":1234567.5,"totalOrders":1200,"averageOrderValue":"12"}})")
                                 << QStringList{"12,34,568", "1,200", "0"};
    }
    void headline()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        const Headline h = SalesSummaryRules::headline(object(data));
        QCOMPARE((QStringList{grouped(h.totalSales), grouped(h.totalOrders), grouped(h.averageOrderValue)}), expected);
    }

    // Category figures: a list with name and revenue, an object of names to amounts (numbers or
    // numeric texts), zeros left out; without a category key, the recent orders' items.
    void categories_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("list with name and revenue")
            << QByteArray(R"({"categorySales":[{"name":"Tea","revenue":300},{"name":"Rice","revenue":900},{"name":"Zero","revenue":0}]})")
            << QStringList{"Rice=900", "Tea=300"};
        QTest::newRow("object of amounts")
            << QByteArray(R"({"salesByCategory":{"Tea":300,"Rice":"900.5","Bad":"x","Neg":-4}})")
            << QStringList{"Rice=900.5", "Tea=300"};
        QTest::newRow("first key wins") << QByteArray(R"({"categorySummary":{"B":1},"categoryWiseSales":{"A":2}})")
                                        << QStringList{"A=2"};
        QTest::newRow("fallback keys in a list entry")
            << QByteArray(R"({"categorySales":[{"_id":7,"amount":5},{"sales":9}]})") << QStringList{"Uncategorized=9", "7=5"};
        QTest::newRow("from recent orders")
            << QByteArray(R"({"recentOrders":[{"orderItems":[{"categoryName":"Tea","totalPrice":120},{"price":50}]},
                 {"items":[{"categoryName":"Tea","totalPrice":30},{"category":"Rice","qty":2,"price":100}]},"x"]})")
            << QStringList{"Rice=200", "Tea=150", "Uncategorized=50"};
        QTest::newRow("empty key falls back to orders")
            << QByteArray(R"({"categorySales":[],"recentOrders":[{"orderItems":[{"categoryId":"c1","mrp":10,"quantity":3}]}]})")
            << QStringList{"c1=30"};
    }
    void categories()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(extractCategorySales(object(data))), expected);
    }

    // Shares and the ring's colours; the legend row as the model shows it.
    void categoryRows()
    {
        QCOMPARE(ringShare(1, 3), QString("33%"));
        QCOMPARE(legendShare(2, 3), QString("66.7%"));
        QCOMPARE(ringShare(5, 0), QString("0%"));
        QCOMPARE(categoryColor(8), categoryColor(0));
        QCOMPARE(categoryColor(3), QString("#6A1B9A"));
        Summary s;
        s.api.server.on("GET", "/api/analytics/sales/summary", Response::json(200, R"({"categorySales":{"Tea":1500,"Rice":500}})"));
        s.api.server.on("GET", "/api/analytics/sales/insights", Response::json(200, "[]"));
        await(s.model.load());
        QCOMPARE(column(s.model.categories(), "legend"), (QStringList{"75.0%  •  ₹1,500", "25.0%  •  ₹500"}));
        QCOMPARE(column(s.model.categories(), "ringShare"), (QStringList{"75%", "25%"}));
    }

    // Daily bars: 16 wide below sixteen days, 8 from sixteen; axis, day labels and tooltips.
    void dailyBars_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("width");
        QTest::newRow("fifteen") << 15 << 16;
        QTest::newRow("sixteen") << 16 << 8;
    }
    void dailyBars()
    {
        QFETCH(int, days);
        QFETCH(int, width);
        QJsonArray daily;
        for (int d = 1; d <= days; ++d)
            daily.append(QJsonObject{{"date", QString("2026-12-%1").arg(d, 2, 10, QChar('0'))}, {"sales", d * 1000.4}});
        daily.append(QJsonObject{{"date", "2026-12-31"}}); // no sales figure: not drawn
        const QList<Day> parsed = dailySales(QJsonObject{{"dailySales", daily}});
        QCOMPARE(parsed.size(), days);
        QCOMPARE(barWidth(int(parsed.size())), width);
        QCOMPARE(dailyTop(parsed), days * 1000.4 * 1.2);
        QCOMPARE(dayLabel(parsed.first().date), QString("01"));
        QCOMPARE(dayTooltip(parsed.first()), QString("2026-12-01\n₹1000"));
        QCOMPARE(axisLabel(12500), QString("₹13k"));
    }

    // Day numbers under the bars only where each has room; none rather than a row of "…".
    void dayLabelsFit_data()
    {
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("fit");
        QTest::newRow("30 days wide") << 1100.0 << 30 << true;
        QTest::newRow("30 days on a phone") << 330.0 << 30 << false;
        QTest::newRow("90 days wide") << 1100.0 << 90 << false;
        QTest::newRow("7 days on a phone") << 330.0 << 7 << true;
        QTest::newRow("exactly 20 a day") << 600.0 << 30 << true;
        QTest::newRow("no days") << 600.0 << 0 << false;
    }
    void dayLabelsFit()
    {
        QFETCH(double, plotWidth);
        QFETCH(int, days);
        QFETCH(bool, fit);
        QCOMPARE(SalesSummaryRules::dayLabelsFit(plotWidth, days), fit);
    }

    // Payment rows and the recent orders' badges.
    void paymentsAndOrders()
    {
        const QJsonObject data = object(R"({"paymentMethods":[{"method":"Cash","count":4,"amount":123456.7},{"method":"online"},{"amount":5}],
            "recentOrders":[{"customerInfo":{"name":"Asha"},"createdAt":"2026-12-14T08:00:00.000Z","totalPrice":1234.5,"status":"completed","paymentStatus":"Partial_Paid"},
                            {"isPaid":true,"totalPrice":10},{"status":"returned","paymentStatus":"refunded"}]})");
        const QList<QVariantMap> pay = paymentRows(data);
        QStringList p;
        for (const auto &r : pay)
            p << r["method"].toString() + "|" + r["countText"].toString() + "|" + r["amountText"].toString() + "|" + r["tone"].toString();
        QCOMPARE(p, (QStringList{"Cash|4 orders|₹1,23,457|green", "online|0 orders|₹0|blue", "Unknown|0 orders|₹5|purple"}));
        const QList<QVariantMap> recent = recentOrderRows(data);
        QStringList o;
        for (const auto &r : recent)
            o << QStringList{r["buyer"].toString(), r["when"].toString(), r["amount"].toString(), r["status"].toString(),
                             r["statusTone"].toString(), r["payment"].toString(), r["paymentTone"].toString()}.join('|');
        QCOMPARE(o, (QStringList{"Asha|Dec 14, 01:30 PM|₹1235|COMPLETED|green|PARTIAL PAID|orange",
                                 "Walk-in||₹10|PENDING|orange|PAID|green",
                                 "Walk-in||₹0|RETURNED|red|REFUNDED|bluegrey"}));
        QJsonArray twelve;
        for (int i = 0; i < 12; ++i)
            twelve.append(QJsonObject{{"totalPrice", i}});
        QCOMPARE(recentOrderRows(QJsonObject{{"recentOrders", twelve}}).size(), 10);
    }

    void cardLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("other");
        QTest::newRow("wide") << 924.0 << true << 300.0 << 300.0;
        QTest::newRow("600 is narrow") << 600.0 << false << 600.0 << 294.0;
    }
    void cardLayout()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QFETCH(double, first);
        QFETCH(double, other);
        const QVariantMap l = SalesSummaryRules::cardLayout(width);
        QCOMPARE(l["wide"].toBool(), wide);
        QCOMPARE(l["firstWidth"].toDouble(), first);
        QCOMPARE(l["cardWidth"].toDouble(), other);
    }
};

QTEST_GUILESS_MAIN(TstSalesSummary)
#include "tst_salessummary.moc"
