// The sales register against a recording fake server: what a reload asks for, which orders the
// search keeps, the chips, the pages of a long range, returns (asked, sent once, refused) and
// the export file's exact bytes.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "lists/OrderPager.h"
#include "orders/CreditNoteModel.h"
#include "orders/OrdersScreenModel.h"
#include "providers/AuthProvider.h"
#include "providers/CustomerProvider.h"
#include "providers/InvoiceSeries.h"
#include "providers/OrderProvider.h"
#include "shell/MessageBar.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

using Response = FakeHttpServer::Response;

namespace {
class FixedClock : public Clock {
public:
    QDateTime at = QDateTime(QDate(2026, 12, 14), QTime(15, 0));
    QDateTime now() const override { return at; }
};

struct Register {
    ApiFixture api;
    ScriptedDialogs dialogs;
    MessageBar messages;
    FixedClock clock;
    OrderProvider orders{api.client};
    FixedFolders folders;
    OrdersScreenModel model;
    Register()
    {
        api.signIn();
        model.setContext({.messages = &messages, .dialogs = &dialogs, .clock = &clock, .folders = &folders});
        model.setOrders(&orders);
    }
    QUrlQuery lastQuery() const { return QUrlQuery(api.server.requestsTo("GET", "/api/orders").last().query); }
};

QByteArray threeOrders()
{
    return R"([
      {"_id":"aaaa0000A1B2","status":"completed","totalPrice":500,"createdAt":"2026-12-10T10:00:00Z","customerInfo":{"name":"Asha","phone":"+919876543210"}},
      {"_id":"bbbb1111c3d4","status":"Completed","totalPrice":200,"createdAt":"2026-12-09T10:00:00Z","customerInfo":{"name":"Ravi"}},
      {"_id":"cccc2222a1b2","status":"returned","totalPrice":100,"createdAt":"2026-12-08T10:00:00Z"}])";
}

// The register of a shop whose owner is signed in, registered for GST (a GSTIN) or not.
struct ShopRegister : Register {
    AuthProvider auth{api.client, &api.prefs, nullptr};
    explicit ShopRegister(const QString &gstin)
    {
        QJsonObject user{{"_id", "u1"}, {"name", "Asha"}, {"email", "asha@shop.in"}, {"token", "tok-1"}, {"role", "admin"},
                         {"shopLegalName", "Sharma Stores"}, {"shopAddress", "12 MG Road"}, {"shopState", "29"}};
        if (!gstin.isEmpty())
            user.insert("gstin", gstin);
        api.server.on("POST", "/api/auth/login", Response::json(200, QJsonDocument(user).toJson(QJsonDocument::Compact)));
        await(auth.login("asha@shop.in", "secret"));
        model.setAuth(&auth);
        model.setPreferences(&api.prefs);
    }
    // The return bodies sent, in order.
    QList<QJsonObject> returns() const
    {
        QList<QJsonObject> out;
        for (const auto &req : api.server.requests())
            if (req.method == "PUT" && req.path.endsWith("/return"))
                out << req.json().toObject();
        return out;
    }
};

// A tax invoice of the shop: tea at 5 % and two packets of biscuits at 18 %.
QJsonObject invoicedSale(bool numbered = true)
{
    QJsonObject o = QJsonDocument::fromJson(R"({"_id":"aaaa0000A1B2","status":"completed","createdAt":"2026-12-10T10:00:00Z",
        "itemsPrice":218,"taxPrice":26.24,"discountPrice":0,"totalPrice":244.24,"payedAmount":244.24,
        "customerInfo":{"name":"Asha","phone":"+919876543210"},
        "orderItems":[{"product":"p1","name":"Tea","qty":1,"price":100,"gstRate":5,"hsnCode":"0902"},
                      {"product":"p2","name":"Biscuits","qty":2,"price":59,"gstRate":18,"hsnCode":"1905"}]})").object();
    if (numbered)
        o.insert("invoiceNo", "A/2026-27/00042");
    return o;
}

// The backend's answer to a return: the order returned, with the credit note it was sent.
Response returnedAnswer(const FakeHttpServer::Request &req, const QJsonObject &order)
{
    QJsonObject out = order;
    out.insert("status", "returned");
    out.insert("returnedAt", "2026-12-14T09:30:00Z");
    const QString number = req.json().toObject().value("creditNoteNo").toString();
    if (!number.isEmpty())
        out.insert("creditNoteNo", number);
    return Response::json(200, QJsonDocument(out).toJson(QJsonDocument::Compact));
}

QByteArray listOf(const QJsonObject &order)
{
    return QJsonDocument(QJsonArray{order}).toJson(QJsonDocument::Compact);
}

QStringList ids(OrdersScreenModel &m)
{
    QStringList list;
    for (int i = 0; i < m.orders()->rowCount(); ++i)
        list << m.orders()->index(i).data(OrderListModel::IdRole).toString();
    return list;
}
} // namespace

class TstOrdersScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    // The query of a reload and the orders the search keeps.
    void reloadAsksAndFilters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filterPhone");
        QTest::addColumn<QString>("sentPhone");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no search") << "customer" << "" << "" << "" << QStringList{"aaaa0000A1B2", "bbbb1111c3d4", "cccc2222a1b2"};
        QTest::newRow("order id, any case") << "orderId" << "a1b2" << "" << "" << QStringList{"aaaa0000A1B2", "cccc2222a1b2"};
        QTest::newRow("customer name") << "customer" << "RAV" << "" << "" << QStringList{"bbbb1111c3d4"};
        QTest::newRow("walk-in has no name to match") << "customer" << "walk" << "" << "" << QStringList{};
        QTest::newRow("phone search wins over the filter") << "phone" << "98765" << "11111" << "98765"
                                                           << QStringList{"aaaa0000A1B2", "bbbb1111c3d4", "cccc2222a1b2"};
        QTest::newRow("filter phone") << "customer" << "" << "11111" << "11111"
                                      << QStringList{"aaaa0000A1B2", "bbbb1111c3d4", "cccc2222a1b2"};
    }
    void reloadAsksAndFilters()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QString, filterPhone);
        QFETCH(QString, sentPhone);
        QFETCH(QStringList, shown);
        Register r;
        r.api.server.on("GET", "/api/orders", Response::json(200, threeOrders()));
        r.model.setSearchType(type);
        r.model.setSearchText(text);
        r.model.setCustomerPhone(filterPhone);
        r.model.setStatus("completed");
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        QCOMPARE(ids(r.model), shown);
        const QUrlQuery q = r.lastQuery();
        QCOMPARE(q.queryItemValue("customerPhone"), sentPhone);
        QCOMPARE(q.queryItemValue("status"), QString("completed"));
        QVERIFY(!q.hasQueryItem("paymentMethod"));
        QCOMPARE(q.queryItemValue("startDate", QUrl::FullyDecoded), QString("2026-11-14T15:00:00.000"));
        QCOMPARE(q.queryItemValue("endDate", QUrl::FullyDecoded), QString("2026-12-14T15:00:00.000"));
    }

    // Chips appear only with a filter or search; removing one reloads without it. A picked
    // range runs from the first day's midnight to the end of the last day.
    void chipsAndRange()
    {
        Register r;
        r.api.server.on("GET", "/api/orders", Response::json(200, "[]"));
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        QVERIFY(r.model.chips().isEmpty());
        r.model.setStatus("completed");
        QStringList texts;
        for (const QVariant &c : r.model.chips())
            texts << c.toMap().value("text").toString();
        QCOMPARE(texts, (QStringList{"Nov 14 - Dec 14", "completed"}));
        const int before = r.api.server.requestsTo("GET", "/api/orders").size();
        r.model.removeChip("status");
        QTRY_COMPARE(int(r.api.server.requestsTo("GET", "/api/orders").size()), before + 1);
        QVERIFY(!r.lastQuery().hasQueryItem("status"));
        QVERIFY(r.model.chips().isEmpty());

        r.model.setRangeIso("2026-12-01", "2026-12-31");
        QCOMPARE(r.model.startDate(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        // Days after today cannot be picked.
        QCOMPARE(r.model.endDate(), QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999)));
        r.model.setSearchType("orderId");
        r.model.setSearchText("x");
        r.model.setSearchType("phone");
        QCOMPARE(r.model.searchText(), QString());
    }

    // More orders than one page: each further page asks up to the oldest order seen, orders
    // sharing that moment are not counted twice, and the pages end at a short one.
    void longRangeComesPageByPage()
    {
        Register r;
        QList<QJsonObject> all;
        for (int i = 0; i < 7; ++i) {
            // Two orders share each timestamp.
            const QDateTime t = QDateTime(QDate(2026, 12, 10), QTime(12, 0), Qt::UTC).addSecs(-3600 * (i / 2));
            all << QJsonObject{{"_id", QString("o%1").arg(i)}, {"status", "completed"},
                               {"createdAt", t.toString(Qt::ISODateWithMs)}};
        }
        r.api.server.on("GET", "/api/orders", [&](const FakeHttpServer::Request &req) {
            const QUrlQuery q(req.query);
            const int limit = q.queryItemValue("limit").toInt();
            const QDateTime end = QDateTime::fromString(q.queryItemValue("endDate", QUrl::FullyDecoded), Qt::ISODateWithMs);
            QJsonArray page;
            for (const QJsonObject &o : all)
                if (page.size() < limit && (!end.isValid() || QDateTime::fromString(o["createdAt"].toString(), Qt::ISODateWithMs) <= end))
                    page.append(o);
            return Response{200, QJsonDocument(page).toJson()};
        });
        QList<double> progress;
        OrderQuery query;
        const QJsonArray got = await(OrderPager::fetchAll(
            &r.orders, query, QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC),
            QDateTime(QDate(2026, 12, 10), QTime(12, 0), Qt::UTC),
            [&](const QJsonArray &, double p) { progress << p; }, 3));
        QStringList gotIds;
        for (const QJsonValue &v : got)
            gotIds << v.toObject().value("_id").toString();
        QCOMPARE(gotIds, (QStringList{"o0", "o1", "o2", "o3", "o4", "o5", "o6"}));
        QVERIFY(progress.size() >= 3);
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    }

    // A failed page fails the export (no file that looks complete); the first page failing
    // shows "No orders found" without a message, as a failed load does.
    void failedPages()
    {
        Register r;
        QTemporaryDir dir;
        r.folders.path = dir.path();
        r.api.server.on("GET", "/api/orders", Response::json(500, R"({"message":"Database is down"})"));
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        QCOMPARE(r.model.orders()->rowCount(), 0);
        QVERIFY(!r.messages.visible());
        await(r.model.exportAsync());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(r.messages.text(), QString("Error: Database is down"));
    }

    // Return: asked first, sent once however often it is asked for, only for a completed
    // order; a refused return changes nothing and brings the sheet back.
    void returnOrder_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariantList>("answers"); // sheet, question, [sheet again]
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("puts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("returned") << 0 << QVariantList{"return", true} << 200 << 1 << "Order returned successfully"
                                  << QStringList{"orderDetail", "confirm"};
        QTest::newRow("any letter case") << 1 << QVariantList{"return", true} << 200 << 1 << "Order returned successfully"
                                         << QStringList{"orderDetail", "confirm"};
        QTest::newRow("cancelled") << 0 << QVariantList{"return", false, QVariant()} << 200 << 0 << ""
                                   << QStringList{"orderDetail", "confirm", "orderDetail"};
        QTest::newRow("refused") << 0 << QVariantList{"return", true, QVariant()} << 400 << 1
                                 << "Error: This order has already been returned"
                                 << QStringList{"orderDetail", "confirm", "orderDetail"};
        QTest::newRow("server away") << 0 << QVariantList{"return", true, QVariant()} << 503 << 1
                                     << "A return needs the server, which cannot be reached now. Try again when the connection is back."
                                     << QStringList{"orderDetail", "confirm", "orderDetail"};
        // No question and no request: the sheet simply comes back.
        QTest::newRow("not completed") << 2 << QVariantList{"return", QVariant()} << 200 << 0 << ""
                                       << QStringList{"orderDetail", "orderDetail"};
    }
    void returnOrder()
    {
        QFETCH(int, row);
        QFETCH(QVariantList, answers);
        QFETCH(int, status);
        QFETCH(int, puts);
        QFETCH(QString, message);
        QFETCH(QStringList, opened);
        Register r;
        r.api.server.on("GET", "/api/orders", Response::json(200, threeOrders()));
        r.api.server.setFallback([status](const FakeHttpServer::Request &req) {
            if (req.method == "PUT" && req.path.endsWith("/return"))
                return Response::json(status, status == 200 ? R"({"_id":"x","status":"returned"})"
                                                            : R"({"message":"This order has already been returned"})");
            return Response::json(404, "{}");
        });
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        for (const QVariant &a : answers)
            r.dialogs.script << ScriptedDialogs::reply(a);
        await(r.model.detailFlow(row));
        QCOMPARE(r.dialogs.opened, opened);
        int sent = 0;
        for (const auto &req : r.api.server.requests())
            sent += req.method == "PUT";
        QCOMPARE(sent, puts);
        QCOMPARE(r.messages.text(), message);
        QTRY_VERIFY(!r.model.loading());
        QCOMPARE(r.model.orders()->rowCount(), 3);
    }

    // Two quick presses on Return: one request.
    void returnIsSentOnce()
    {
        Register r;
        r.api.server.on("GET", "/api/orders", Response::json(200, threeOrders()));
        r.api.server.on("PUT", "/api/orders/aaaa0000A1B2/return", [](const FakeHttpServer::Request &) {
            Response hang;
            hang.hang = true;
            return hang;
        });
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        const QJsonObject order = r.model.orders()->recordAt(0);
        r.dialogs.script << ScriptedDialogs::reply(true) << ScriptedDialogs::reply(true);
        auto first = r.model.returnFlow(order);
        QTRY_VERIFY(r.model.returning());
        QCOMPARE(await(r.model.returnFlow(order)), false);
        QTRY_COMPARE(r.api.server.hungCount(), 1);
        QVERIFY(r.api.server.answerHung(Response::json(200, "{}")));
        QCOMPARE(await(std::move(first)), true);
        QCOMPARE(int(r.api.server.requestsTo("PUT", "/api/orders/aaaa0000A1B2/return").size()), 1);
    }

    // A registered shop's return of a tax invoice names the next credit note of the till's
    // series (continued from the backend's last) and shows the note; a sale without an invoice
    // number, or an unregistered shop, returns as before with an empty body.
    void returnIssuesCreditNote_data()
    {
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("kept");   // the backend stores the number
        QTest::addColumn<qint64>("last"); // the till's series afterwards
        const QString registered = "29AAGCB7383J1Z4";
        QTest::newRow("registered, tax invoice")
            << registered << true << "A-CN/26-27/0007" << QStringList{"orderDetail", "confirm", "creditNote"}
            << "Order returned successfully: credit note A-CN/26-27/0007" << true << qint64(7);
        // The number was sent, but no note was issued: it is the next return's.
        QTest::newRow("a backend that keeps no credit notes")
            << registered << true << "A-CN/26-27/0007" << QStringList{"orderDetail", "confirm"} << "Order returned successfully"
            << false << qint64(6);
        QTest::newRow("registered, sale without a number")
            << registered << false << "" << QStringList{"orderDetail", "confirm"} << "Order returned successfully" << true << qint64(6);
        QTest::newRow("unregistered") << "" << true << "" << QStringList{"orderDetail", "confirm"} << "Order returned successfully"
                                      << true << qint64(0);
    }
    void returnIssuesCreditNote()
    {
        QFETCH(QString, gstin);
        QFETCH(bool, numbered);
        QFETCH(QString, sent);
        QFETCH(bool, kept);
        ShopRegister r(gstin);
        const QJsonObject sale = invoicedSale(numbered);
        r.api.server.on("GET", "/api/orders", Response::json(200, listOf(sale)));
        r.api.server.on("GET", "/api/orders/document-series/last", Response::json(200, R"({"last":"A-CN/26-27/0006","number":6})"));
        r.api.server.on("PUT", "/api/orders/aaaa0000A1B2/return", [sale, kept](const FakeHttpServer::Request &req) {
            return kept ? returnedAnswer(req, sale) : returnedAnswer(FakeHttpServer::Request{}, sale);
        });
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        if (!gstin.isEmpty()) {
            QTRY_COMPARE(int(r.api.server.requestsTo("GET", "/api/orders/document-series/last").size()), 1);
            // The answer taken in, not only the request sent, before the return is made.
            QTRY_COMPARE(InvoiceSeries(&r.api.prefs, InvoiceSeries::Document::CreditNote).last(QDate(2026, 12, 14)), qint64(6));
        }
        QVERIFY(r.api.server.requestsTo("GET", "/api/orders/document-series/last").isEmpty() == gstin.isEmpty());

        CreditNoteModel *shown = nullptr;
        SaleReceipt::Receipt note;
        r.dialogs.script << ScriptedDialogs::reply("return") << ScriptedDialogs::reply(true)
                         << [&](const QVariantMap &args) {
                                if ((shown = ScriptedDialogs::modelOf<CreditNoteModel>(args)))
                                    note = shown->receipt();
                                return QVariant();
                            };
        await(r.model.detailFlow(0));
        QTEST(r.dialogs.opened, "opened");
        QTEST(r.messages.text(), "message");
        const QList<QJsonObject> bodies = r.returns();
        QCOMPARE(bodies.size(), 1);
        const QJsonObject expected = sent.isEmpty() ? QJsonObject() : QJsonObject{{"creditNoteNo", sent}};
        QCOMPARE(bodies[0], expected);
        QTEST(InvoiceSeries(&r.api.prefs, InvoiceSeries::Document::CreditNote).last(QDate(2026, 12, 14)), "last");
        QCOMPARE(shown != nullptr, kept && !sent.isEmpty());
        if (!shown)
            return;
        QCOMPARE(note.title(), QStringLiteral("Credit Note"));
        QCOMPARE(note.invoiceNo, sent);
        QCOMPARE(note.numberLabel, QStringLiteral("Credit Note No"));
        QCOMPARE(note.originalInvoice, QStringLiteral("A/2026-27/00042 of 10 Dec 2026"));
        QCOMPARE(note.dateText, QStringLiteral("14 Dec 2026, 03:00 PM"));
        QCOMPARE(note.settledLine.amountText, QStringLiteral("₹244.24"));
        QCOMPARE(note.taxRows.last().amountText, QStringLiteral("₹26.24"));
    }

    // A number the shop already used (another till, a reinstalled one): the series goes on
    // after the backend's last and the return is sent again with the next number. A return
    // refused for anything else gives its number back for the next try.
    void creditNoteNumberConflicts()
    {
        ShopRegister r("29AAGCB7383J1Z4");
        const QJsonObject sale = invoicedSale();
        int lastAsked = 0;
        r.api.server.on("GET", "/api/orders", Response::json(200, listOf(sale)));
        r.api.server.on("GET", "/api/orders/document-series/last", [&](const FakeHttpServer::Request &) {
            return ++lastAsked == 1 ? Response::json(200, R"({"number":0})") : Response::json(200, R"({"number":41})");
        });
        int puts = 0;
        r.api.server.on("PUT", "/api/orders/aaaa0000A1B2/return", [&](const FakeHttpServer::Request &req) {
            switch (++puts) {
            case 1: return Response::json(400, R"({"message":"Database is busy"})");
            case 2: return Response::json(409, R"({"message":"Credit note number A-CN/26-27/0001 is already used"})");
            default: return returnedAnswer(req, sale);
            }
        });
        r.model.start();
        QTRY_COMPARE(lastAsked, 1);
        QTRY_VERIFY(!r.model.loading());
        r.dialogs.script << ScriptedDialogs::reply(true);
        QCOMPARE(await(r.model.returnFlow(sale)), false);
        QCOMPARE(r.messages.text(), QStringLiteral("Error: Database is busy"));
        r.messages.dismiss();
        r.dialogs.script << ScriptedDialogs::reply(true);
        QCOMPARE(await(r.model.returnFlow(sale)), true);
        QStringList numbers;
        for (const QJsonObject &body : r.returns())
            numbers << body.value("creditNoteNo").toString();
        QCOMPARE(numbers, (QStringList{"A-CN/26-27/0001", "A-CN/26-27/0001", "A-CN/26-27/0042"}));
        QCOMPARE(r.messages.text(), QStringLiteral("Order returned successfully: credit note A-CN/26-27/0042"));
        // Kept on disk: the next return goes on from there.
        QCOMPARE(InvoiceSeries(&r.api.prefs, InvoiceSeries::Document::CreditNote).last(QDate(2026, 12, 14)), qint64(42));
    }

    // An order returned earlier shows its credit note again: the sheet offers it (C), the
    // note opens, and the sheet comes back after it.
    void reopenedOrderShowsItsCreditNote()
    {
        ShopRegister r("29AAGCB7383J1Z4");
        QJsonObject returned = invoicedSale();
        returned.insert("status", "returned");
        returned.insert("creditNoteNo", "A-CN/26-27/0003");
        r.api.server.on("GET", "/api/orders", Response::json(200, listOf(returned)));
        r.api.server.on("GET", "/api/orders/document-series/last", Response::json(200, R"({"number":3})"));
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        QString offered;
        QString number;
        r.dialogs.script << [&](const QVariantMap &args) {
            offered = args.value("creditNoteNo").toString();
            return QVariant("creditNote");
        } << [&](const QVariantMap &args) {
            number = ScriptedDialogs::modelOf<CreditNoteModel>(args)->receipt().invoiceNo;
            return QVariant();
        } << ScriptedDialogs::reply(QVariant());
        await(r.model.detailFlow(0));
        QCOMPARE(r.dialogs.opened, (QStringList{"orderDetail", "creditNote", "orderDetail"}));
        QCOMPARE(offered, QStringLiteral("A-CN/26-27/0003"));
        QCOMPARE(number, QStringLiteral("A-CN/26-27/0003"));
    }

    // A business buyer's credit note has the invoice's place of supply, its GSTIN's state: an
    // inter-state sale gives back IGST. A buyer the book cannot answer for is a consumer.
    void creditNoteOfBusinessBuyer_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("buyerGstin");
        QTest::addColumn<QString>("firstTaxPart");
        QTest::newRow("inter-state business buyer") << "c9" << 200 << "27 Maharashtra" << "27AAPFU0939F1ZV" << "IGST 5%";
        QTest::newRow("the book cannot say") << "c9" << 404 << "29 Karnataka" << "" << "CGST 2.5%";
        QTest::newRow("walk-in") << "" << 200 << "29 Karnataka" << "" << "CGST 2.5%";
    }
    void creditNoteOfBusinessBuyer()
    {
        QFETCH(QString, customer);
        QFETCH(int, status);
        ShopRegister r("29AAGCB7383J1Z4");
        CustomerProvider customers{r.api.client};
        r.model.setCustomers(&customers);
        r.api.server.on("GET", "/api/customers/c9",
                        Response::json(status, R"({"_id":"c9","name":"Pune Traders","gstin":"27AAPFU0939F1ZV","address":"Plot 4, MIDC"})"));
        QJsonObject returned = invoicedSale();
        returned.insert("creditNoteNo", "A-CN/26-27/0003");
        if (!customer.isEmpty())
            returned.insert("customer", customer);
        SaleReceipt::Receipt note;
        r.dialogs.script << [&](const QVariantMap &args) {
            note = ScriptedDialogs::modelOf<CreditNoteModel>(args)->receipt();
            return QVariant();
        };
        await(r.model.creditNoteFlow(returned));
        QTEST(note.placeOfSupply, "place");
        QTEST(note.buyerGstin, "buyerGstin");
        QTEST(note.taxRows.value(1).label, "firstTaxPart");
        QCOMPARE(r.api.server.requestsTo("GET", "/api/customers/c9").size(), qsizetype(customer.isEmpty() ? 0 : 1));
    }

    // The credit note saved as a PDF on either paper: its title, number, the invoice it
    // credits and the tax given back; a second save never replaces the first file.
    void creditNotePdf_data()
    {
        QTest::addColumn<ReceiptPrinter::Paper>("paper");
        QTest::newRow("80 mm") << ReceiptPrinter::Paper::Roll80mm;
        QTest::newRow("A4") << ReceiptPrinter::Paper::A4;
    }
    void creditNotePdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) not installed: scripts/setup.sh installs it");
        QFETCH(ReceiptPrinter::Paper, paper);
        QJsonObject returned = invoicedSale();
        returned.insert("creditNoteNo", "A-CN/26-27/0003");
        const auto seller = TaxInvoice::Seller::fromUser(QJsonObject{{"shopLegalName", "Sharma Stores"}, {"shopState", "29"},
                                                                     {"gstin", "29AAGCB7383J1Z4"}});
        const auto note = TaxInvoice::creditNote(returned, seller, {}, {0, 1});
        QVERIFY(note);
        QTemporaryDir dir;
        MessageBar messages;
        CreditNoteModel model(SaleReceipt::Receipt::creditNote(returned, *note, QDateTime(QDate(2026, 12, 14), QTime(15, 0))),
                              &messages, {}, dir.path());
        const QString path = model.savePdf(paper);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Credit Note A-CN_26-27_0003.pdf"));
        QCOMPARE(QFileInfo(model.savePdf(paper)).fileName(), QStringLiteral("Credit Note A-CN_26-27_0003 (2).pdf"));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char *expected : {"Credit Note", "Credit Note No", "A-CN/26-27/0003", "Against Invoice",
                                     "A/2026-27/00042 of 10 Dec 2026", "GSTIN 29AAGCB7383J1Z4", "HSN 1905", "CGST 9%", "₹5.31",
                                     "Credit Note Value", "₹69.62", "Rupees Sixty Nine and Sixty Two Paise Only"})
            QVERIFY2(text.simplified().contains(QString::fromUtf8(expected)), qPrintable(expected + QStringLiteral(" in ") + text));
        QVERIFY2(!text.contains(QStringLiteral("Payment Summary")) && !text.contains(QStringLiteral("Tea")), qPrintable(text));
        QVERIFY(messages.text().startsWith(QStringLiteral("Saved ")));
    }

    // The accountant's file, byte for byte: BOM, CRLF, local time, quoted names, due worked out.
    void exportFileBytes()
    {
        QJsonArray orders = QJsonDocument::fromJson(R"([
            {"_id":"o1","createdAt":"2026-12-01T10:00:00Z","paymentMethod":"Online",
             "status":"completed","itemsPrice":847.46,"taxPrice":152.54,"discountPrice":0,"totalPrice":1000,"payedAmount":600,"creditUsed":100},
            {"_id":"o2","createdAt":"2026-12-02T18:45:00Z","status":"returned","itemsPrice":"50","totalPrice":50,"payedAmount":50},
            {"_id":"o3","createdAt":"2026-12-03T09:00:00Z","paymentMethod":"Online","status":"completed","itemsPrice":500,"totalPrice":500,
             "payedAmount":500,"payments":[{"method":"Cash","amount":100,"tendered":500,"change":400},
             {"method":"Online","amount":300,"reference":"T261203"},{"method":"Card","amount":100}]}])").array();
        QJsonObject first = orders[0].toObject();
        first.insert("customerInfo", QJsonObject{{"name", QStringLiteral("Sharma, R \"Raju\"")}});
        orders[0] = first;
        const QByteArray expected = "\xEF\xBB\xBF"
            "Order,Date,Customer,Payment Method,Status,Items Price,Tax,Discount,Total,Paid,Wallet Used,Due,Payments\r\n"
            "o1,2026-12-01 15:30,\"Sharma, R \"\"Raju\"\"\",Online,completed,847.46,152.54,0.00,1000.00,600.00,100.00,300.00,\r\n"
            "o2,2026-12-03 00:15,Walk-in,Cash,returned,50.00,0.00,0.00,50.00,50.00,0.00,0.00,\r\n"
            "o3,2026-12-03 14:30,Walk-in,Online,completed,500.00,0.00,0.00,500.00,500.00,0.00,0.00,"
            "\"Cash 100.00 (tendered 500.00, change 400.00); Online 300.00 (ref T261203); Card 100.00\"\r\n";
        QCOMPARE(OrdersScreenModel::ordersCsv(orders, QDateTime()), expected);
    }

    // The detail sheet lists each line of a bill paid in parts (or one line with change or a
    // reference); a bill paid one plain way has its "Paid via" only.
    void detailListsEachPaymentLine_data()
    {
        QTest::addColumn<QByteArray>("payments");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("three ways") << QByteArray(R"([{"method":"Cash","amount":100,"tendered":500,"change":400},
            {"method":"Online","amount":1300.5,"reference":"T261203"},{"method":"Card","amount":100}])")
            << QStringList{"Cash · tendered ₹500, change ₹400 = ₹100", "Online (UPI) · ref T261203 = ₹1,300.5", "Card = ₹100"};
        QTest::newRow("one plain line") << QByteArray(R"([{"method":"Cash","amount":500}])") << QStringList{};
        QTest::newRow("one line with change") << QByteArray(R"([{"method":"Cash","amount":236,"tendered":500,"change":264}])")
                                              << QStringList{"Cash · tendered ₹500, change ₹264 = ₹236"};
        QTest::newRow("none") << QByteArray("null") << QStringList{};
    }
    void detailListsEachPaymentLine()
    {
        QFETCH(QByteArray, payments);
        QJsonObject order{{"_id", "o3"}, {"createdAt", "2026-12-03T09:00:00Z"}, {"totalPrice", 1500.5}};
        order.insert("payments", QJsonDocument::fromJson("{\"p\":" + payments + "}").object().value("p"));
        QStringList rows;
        for (const QVariant &v : OrdersScreenModel::detailOf(order, QDateTime()).value("payments").toList())
            rows << v.toMap().value("label").toString() + " = " + v.toMap().value("text").toString();
        QTEST(rows, "rows");
    }

    // The export lands in the folder under a free name with the whole range.
    void exportSavesTheFile()
    {
        Register r;
        QTemporaryDir dir;
        r.folders.path = dir.path();
        r.api.server.on("GET", "/api/orders", Response::json(200, threeOrders()));
        r.model.start();
        QTRY_VERIFY(!r.model.loading());
        await(r.model.exportAsync());
        await(r.model.exportAsync());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Orders 2026-11-14 to 2026-12-14 (2).csv", "Orders 2026-11-14 to 2026-12-14.csv"}));
        QFile file(dir.filePath("Orders 2026-11-14 to 2026-12-14.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("\r\n"), 4);
        QVERIFY(r.messages.text().startsWith("Saved 3 orders to "));
    }
};

QTEST_MAIN(TstOrdersScreen)
#include "tst_ordersscreen.moc"
