// The catalogue as CSV: odd and malformed files read line by line with the editor's rules, the
// export's exact bytes, export then import finding everything already there, and the transfer
// flows (pages, free file names, categories before products, refusals, failures, cancel)
// against a recording fake server.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "catalogue/CatalogueCsv.h"
#include "catalogue/CatalogueTransferModel.h"
#include "lists/DisplayRowsModel.h"
#include "models/ProductRecord.h"
#include "platform/Platform.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "shell/MessageBar.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using Response = FakeHttpServer::Response;

namespace {
// These six columns are enough for a line to be accepted. Columns left out, such as productCode,
// costPrice or gstRate, fall back to the defaults checked further down. The header ends in CRLF,
// yet several tests add rows ending in a bare LF, so the reader has to take both endings in one
// file.
const QByteArray kHeader = "name,price,sku,stock,category,sale_unit\r\n";

// A literal that is not valid JSON gives a null document, whose array is empty. A typo in a
// fixture therefore shows up as an empty list in the comparisons and not as a parse error here.
QList<QJsonObject> objects(const QByteArray &json)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(json).array())
        out << v.toObject();
    return out;
}

// Masala Tea by SKU and code, Salted Chips by code only (an older record without a SKU).
QList<QJsonObject> catalogue()
{
    // p2 lacks a SKU, a category and a sale unit, and carries its tax as taxRate instead of
    // gstRate. It could not pass the editor's rules as a new line, which makes it the case for
    // matching by product code alone.
    return objects(R"x([
      {"_id":"p1","name":"Masala Tea","sku":"8901","productCode":"P-7","price":100,"stock":5,"category":"Beverages",
       "sale_unit":"Piece (pc)","gstRate":5,"lowStockAlert":3,"trackStock":true},
      {"_id":"p2","name":"Salted Chips","productCode":"P-9","price":20,"stock":0,"taxRate":12,"trackStock":false}])x");
}

// With a single known category, "beverages" in a file resolves to "Beverages", and another name
// such as Dairy counts as new.
QList<QJsonObject> categories()
{
    return objects(R"([{"_id":"c1","slug":"beverages","name":"Beverages"}])");
}

// Gives one "line:name" string per accepted record. The line is where the record starts in the
// file, counted from 1 with the header included, so the first product under a plain header is
// "2:...".
QStringList acceptedOf(const CatalogueCsv::Review &r)
{
    QStringList out;
    for (const auto &a : r.accepted)
        out << QStringLiteral("%1:%2").arg(a.line).arg(a.name);
    return out;
}

// Serves both the refused and the already-there list, since they hold the same type. With
// withReason false only the line numbers are returned, for lists whose reason text is not under
// test.
QStringList refusedOf(const QList<CatalogueCsv::Refused> &list, bool withReason = true)
{
    QStringList out;
    for (const auto &r : list)
        out << (withReason ? QStringLiteral("%1:%2").arg(r.line).arg(r.reason) : QString::number(r.line));
    return out;
}

// The date ends up in the export's file name, so a fixed one lets the tests expect exactly
// "Products 2026-12-14.csv".
class FixedClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 14), QTime(15, 0)); }
};

// A shop behind the fake server: products paged as the backend pages them, categories, and
// every product and category posted kept.
struct Shop {
    // Must stay the first member: auth and provider are built from its client, and members are
    // constructed in the order they are declared. The handlers registered in the constructor
    // capture this, so a Shop has to stay where it was made.
    ApiFixture api;
    QJsonArray products;
    QJsonArray categoryList;
    ScriptedDialogs dialogs;
    MessageBar messages;
    FixedClock clock;
    AuthProvider auth{api.client, &api.prefs, nullptr};
    ProductProvider provider{api.client};
    FixedFolders folders;
    CatalogueTransferModel model;
    QTemporaryDir documents;
    QTemporaryDir files;
    // Lets a test step in on a chosen post. An empty optional leaves the post to the normal
    // handler, while a Response is sent instead and the product is not stored. The count includes
    // the current post, so the first call gets 1.
    std::function<std::optional<Response>(int)> onProductPost; // by the count of posts so far
    // Counts each product post that arrives, including those answered with an error or left
    // hanging.
    int productPosts = 0;

    // The sign-in is finished before the model gets its collaborators. The user id stored here is
    // the same "u1" that the import test later expects in the body of a posted category.
    Shop()
    {
        api.signIn();
        api.prefs.setValue("userId", "u1");
        await(auth.checkAuth());
        for (const QJsonObject &p : catalogue())
            products.append(p);
        categoryList = QJsonArray{categories().first()};
        // Pages count from 1. A page past the end is an empty array and not an error, and a
        // request without page or limit reads both as 0 and also gets an empty array.
        api.server.on("GET", "/api/products", [this](const FakeHttpServer::Request &r) {
            const QUrlQuery q(r.query);
            const int page = q.queryItemValue("page").toInt();
            const int limit = q.queryItemValue("limit").toInt();
            QJsonArray slice;
            // With five products and a limit of 2, page 2 covers indexes 2 and 3, and page 3 holds
            // index 4 alone. That short page is what tells the export to stop.
            for (int i = (page - 1) * limit; i < products.size() && i < page * limit; ++i)
                slice.append(products[i]);
            return Response::json(200, QJsonDocument(slice).toJson(QJsonDocument::Compact));
        });
        api.server.on("GET", "/api/categories", [this](const FakeHttpServer::Request &) {
            return Response::json(200, QJsonDocument(categoryList).toJson(QJsonDocument::Compact));
        });
        // The new category is kept, so a later GET lists it and a second import finds it. Starting
        // from one category, posting "Dairy" gives the id "c2" and the slug "dairy".
        api.server.on("POST", "/api/categories", [this](const FakeHttpServer::Request &r) {
            const QString name = r.json().toObject().value("name").toString();
            const QJsonObject c{{"_id", QString("c%1").arg(categoryList.size() + 1)}, {"slug", name.toLower()}, {"name", name}};
            categoryList.append(c);
            return Response::json(201, QJsonDocument(c).toJson(QJsonDocument::Compact));
        });
        api.server.on("POST", "/api/products", [this](const FakeHttpServer::Request &r) {
            // Counted before the hook is asked, so refused and hanging posts are in the number
            // too.
            ++productPosts;
            if (onProductPost)
                if (auto answer = onProductPost(productPosts))
                    return *answer;
            // The answer is the posted body plus what the server assigns. Both numbers use the
            // size before the append: with two products the next one becomes "new2" with code
            // "P-102". insert replaces a productCode that came in the body, even a blank one.
            QJsonObject p = r.json().toObject();
            p.insert("_id", QString("new%1").arg(products.size()));
            p.insert("productCode", QString("P-%1").arg(100 + products.size()));
            products.append(p);
            return Response::json(201, QJsonDocument(p).toJson(QJsonDocument::Compact));
        });
        model.setProducts(&provider);
        model.setAuth(&auth);
        // Exports go to a temporary folder of this Shop, so each test starts with an empty one and
        // can list exactly what was written.
        folders.path = documents.path();
        model.setContext({.messages = &messages, .dialogs = &dialogs, .clock = &clock, .folders = &folders, .api = &api.client});
    }
    // The QFile closes when it goes out of scope, which flushes the bytes before the caller opens
    // the path. The default name matters where a message is expected to begin with "products.csv:
    // ".
    QString file(const QByteArray &bytes, const QString &name = "products.csv")
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Lists the posts in the order the server received them, as "path name". Comparing the whole
    // list therefore checks the order of categories and products as well as the absence of extra
    // posts.
    QStringList posts() const
    {
        QStringList out;
        for (const auto &r : api.server.requests())
            if (r.method == "POST")
                out << r.path + " " + r.json().toObject().value("name").toString();
        return out;
    }
};
} // namespace

// Qt Test runs the private slots in the order declared here and pairs each test with the slot of
// the same name plus _data, calling it once per row. Tests of the transfer flows build their own
// Shop, so no server state passes from one to the next.
class TstCatalogueCsv : public QObject {
    Q_OBJECT
private slots:
    void readsOddFilesLineByLine_data();
    void readsOddFilesLineByLine();
    void acceptedLinesAreSentAsTheEditorSendsThem();
    void hsnCodeIsSentOnlyWithACode();
    void hsnCodesSurviveTheRoundTrip();
    void exportBytes();
    void exportedFileImportsAsAlreadyThere();
    void formulaLikeTextSurvivesTheRoundTrip();
    void tenThousandLines();

    void exportLoadsEveryPageAndNeverOverwrites();
    void exportWithAFailedPageWritesNothing();
    void importCreatesCategoriesThenProductsAndSecondRunNothing();
    void importAnsweredNoCreatesNothing();
    void unusableFilesAreRefusedWhole_data();
    void unusableFilesAreRefusedWhole();
    void failedProducts_data();
    void failedProducts();
    void cancelMidwayKeepsWhatWasCreated();
};

// Each row gives the file's bytes, the error for the whole file, and then what the review should
// say: "line:name" for accepted, "line:reason" for refused, bare line numbers for products already
// there, and the names of categories to create. Rows with a file error expect the other four to be
// empty.
void TstCatalogueCsv::readsOddFilesLineByLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("fileError");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("already");
    QTest::addColumn<QStringList>("newCategories");
    const QStringList none;

    // If the three BOM bytes were not removed they would become part of the first column's name,
    // and the file would be refused for having no "name" column.
    QTest::newRow("BOM and CRLF") << QByteArray("\xEF\xBB\xBF" + kHeader + "Green Tea,120,T-1,5,Beverages,pc\r\n")
                                  << QString() << QStringList{"2:Green Tea"} << none << none << none;
    // Dairy and dairy are one category, and the first spelling in the file is the one to be
    // created. The last line has no line ending and must still be read.
    QTest::newRow("no BOM, LF, a new category made once")
        << QByteArray("name,price,sku,stock,category,sale_unit\nMilk,30,M-1,10,Dairy,Piece (pc)\nCurd,40,M-2,5,dairy,kg")
        << QString() << QStringList{"2:Milk", "3:Curd"} << none << none << QStringList{"Dairy"};
    // The separator is found from the file itself. The semicolon inside the quotes stays in the
    // name and does not shift the cells after it.
    QTest::newRow("semicolons, a quoted semicolon")
        << QByteArray("name;price;sku;stock;category;sale_unit\n\"Tea; Gold\";12.50;G-1;3;beverages;kg\n")
        << QString() << QStringList{"2:Tea; Gold"} << none << none << none;
    QTest::newRow("doubled quotes, commas and a line break inside quotes")
        << QByteArray(kHeader + "\"Rice \"\"Royal\"\", 5kg\",450,R-1,2,Staples,kg\r\n\"Two\r\nline name\",10,R-2,1,Staples,pc\r\n"
                                "Dal,90,R-3,1,Staples,pc\r\n")
        << QString() << QStringList{"2:Rice \"Royal\", 5kg", "3:Two\r\nline name", "5:Dal"} << none << none
        << QStringList{"Staples"};
    QTest::newRow("columns in any order and case, unknown ones ignored")
        << QByteArray("SKU,Notes,Sale_Unit,NAME,Price,Stock,Category\nX-1,whatever,pc,Soap,25,4,Beverages\n")
        << QString() << QStringList{"2:Soap"} << none << none << none;
    QTest::newRow("blank lines around the header and rows")
        << QByteArray("\n\nname,price,sku,stock,category,sale_unit\n\nTea,1,B-1,1,Beverages,pc\n,,,,,\n")
        << QString() << QStringList{"5:Tea"} << none << none << none;
    const QString noName = "The file has no \"name\" column: its first line must name the columns "
                           "(name, price, sku, stock, category, …)";
    QTest::newRow("no name column") << QByteArray("title,price\nTea,10\n") << noName << none << none << none << none;
    // A BOM and a line ending hold no text, so this is reported as an empty file and not as one
    // without a name column.
    QTest::newRow("empty") << QByteArray("\xEF\xBB\xBF\r\n") << QString("The file is empty") << none << none << none << none;
    // A lone 0xE9 followed by a comma is not valid UTF-8. The whole file is turned down, because
    // decoding it anyway would put a damaged name into the catalogue.
    QTest::newRow("not UTF-8") << QByteArray("name,price\nCaf\xE9,10\n")
                               << QString("The file is not UTF-8 text. Save it as \"CSV UTF-8\" and try again.") << none
                               << none << none << none;
    QTest::newRow("editor rules")
        << QByteArray(kHeader + ",10,A-1,1,Beverages,pc\n" + "Tea,\"1,200\",A-2,1,Beverages,pc\n" + "Tea,,A-3,1,Beverages,pc\n"
                      + "Tea,-5,A-4,1,Beverages,pc\n" + "Tea,5,A-5,-2,Beverages,pc\n" + "Tea,5,A-6,1.5,Beverages,pc\n"
                      + "Tea,5,,1,Beverages,pc\n" + "Tea,5,A-8,1,,litre\n" + "Tea,\xE2\x82\xB9" "5,A-9,,Beverages,\n")
        << QString() << none
        << QStringList{"2:Product name is required", "3:Enter a valid selling price", "4:Selling price is required",
                       "5:Selling price cannot be negative", "6:Stock quantity cannot be negative",
                       "7:Enter a valid stock quantity", "8:SKU / Barcode is required",
                       "9:Unit type must be Piece (pc) or Kilogram (kg); Category is required",
                       "10:Enter a valid selling price; Unit type is required; Stock quantity is required"}
        << none << none;
    QTest::newRow("untracked stock needs no stock figure")
        << QByteArray("name,price,sku,stock,category,sale_unit,trackStock,lowStockAlert\nService,50,S-1,,Beverages,pc,false,abc\n"
                      "Bad,50,S-2,1,Beverages,pc,maybe,\nAlert,50,S-3,1,Beverages,pc,yes,-1\n")
        << QString() << QStringList{"2:Service"}
        << QStringList{"3:Track stock must be true or false", "4:Alert level cannot be negative"} << none << none;
    QTest::newRow("SKU twice in the file; a refused line keeps no SKU")
        << QByteArray(kHeader + "A,1,D-1,1,Beverages,pc\nB,1,d-1,1,Beverages,pc\nC,x,D-2,1,Beverages,pc\nD,1,D-2,1,Beverages,pc\n")
        << QString() << QStringList{"2:A", "5:D"}
        << QStringList{"3:Duplicate SKU d-1 (also on line 2)", "4:Enter a valid selling price"} << none << none;
    QTest::newRow("against the catalogue: same product skipped, another name refused")
        << QByteArray("name,price,sku,productCode,stock,category,sale_unit\nmasala  tea,99,8901,,1,Beverages,pc\n"
                      "Ginger Tea,99,8901,,1,Beverages,pc\nSalted Chips,10,NEW-1,P-9,1,Beverages,pc\n"
                      "Cheese Balls,10,NEW-2,9,1,Beverages,pc\n")
        << QString() << none
        << QStringList{"3:SKU 8901 is already used by \"Masala Tea\"", "5:Product code P-9 is already used by \"Salted Chips\""}
        << QStringList{"2", "4"} << none;
    // Codes are compared as numbers, without the prefix and leading zeros: P-0100 and 100 are the
    // same code, and the message shows it as P-100.
    QTest::newRow("product codes: twice in the file, not a number")
        << QByteArray("name,price,sku,productCode,stock,category,sale_unit\nA,1,C-1,P-0100,1,Beverages,pc\n"
                      "B,1,C-2,100,1,Beverages,pc\nC,1,C-3,12A,1,Beverages,pc\n")
        << QString() << QStringList{"2:A"}
        << QStringList{"3:Duplicate product code P-100 (also on line 2)", "4:Product code must be a number"} << none << none;
    QTest::newRow("HSN/SAC codes: any case, any place, blank allowed, checked with the other rules")
        << QByteArray("HSNCODE,name,price,sku,stock,category,sale_unit\n0902,Tea,1,H-1,1,Beverages,pc\n,Sugar,1,H-2,1,Beverages,pc\n"
                      "402,Milk Powder,1,H-3,1,Beverages,pc\n99633,Repair,x,H-4,1,Beverages,pc\n"
                      "\"0902 30\",Ginger,1,H-5,1,Beverages,pc\n")
        << QString() << QStringList{"2:Tea", "3:Sugar"}
        << QStringList{"4:HSN/SAC code must have 4, 6 or 8 digits",
                       "5:Enter a valid selling price; HSN/SAC code must have 4, 6 or 8 digits",
                       "6:HSN/SAC code must have 4, 6 or 8 digits"}
        << none << none;
    QTest::newRow("a quote never closed")
        << QByteArray(kHeader + "Tea,10,U-1,1,Beverages,pc\n\"Broken,10,U-2,1,Beverages,pc\nMore,1,U-3,1,Beverages,pc\n")
        << QString() << QStringList{"2:Tea"}
        << QStringList{"3:A quote is not closed (the rest of the file is in this line)"} << none << none;
}

void TstCatalogueCsv::readsOddFilesLineByLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, fileError);
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, already);
    QFETCH(QStringList, newCategories);
    const CatalogueCsv::Table table = CatalogueCsv::read(file);
    QCOMPARE(table.error, fileError);
    // The review also runs on a table whose read failed, so the rows with a file error check that
    // such a table gives empty lists and no half-read products.
    const CatalogueCsv::Review review = CatalogueCsv::review(table, catalogue(), categories());
    QCOMPARE(acceptedOf(review), accepted);
    QCOMPARE(refusedOf(review.refused), refused);
    QCOMPARE(refusedOf(review.already, false), already);
    QCOMPARE(review.newCategories, newCategories);
}

// The fields are compared as JSON text, which makes the order of keys part of the check. A
// QJsonObject would sort its keys and hide a difference from the editor's order.
void TstCatalogueCsv::acceptedLinesAreSentAsTheEditorSendsThem()
{
    // The first line shows what is tidied: blanks around the name go, "p-0042" loses its prefix
    // but keeps its zeros, and KG and TRUE are read in any case. The second has tracking off, so
    // its blank stock and the alert "x" do not stop it.
    const QByteArray file = "name,description,productCode,price,costPrice,sku,stock,category,sale_unit,gstRate,lowStockAlert,"
                            "trackStock\n Tea ,  Fine leaf ,p-0042,12.5,,T-9,7,beverages,KG,5,,TRUE\n"
                            "Repair,,,300,100,SV-1,,Beverages,pc,18,x,no\n";
    const CatalogueCsv::Review review = CatalogueCsv::review(CatalogueCsv::read(file), catalogue(), categories());
    QCOMPARE(review.accepted.size(), 2);
    // The category as the shop spells it; the unit as the editor names it; blanks as the editor
    // fills them (cost 0, alert 10); untracked stock and alert sent as they read (0, 10).
    QCOMPARE(review.accepted[0].fields.toJson(),
             QByteArray(R"x({"name":"Tea","description":"Fine leaf","productCode":"0042","price":12.5,"costPrice":0,)x"
                        R"x("sku":"T-9","stock":7,"category":"Beverages","sale_unit":"Kilogram (kg)","gstRate":5,)x"
                        R"x("lowStockAlert":10,"trackStock":true})x"));
    QCOMPARE(review.accepted[1].fields.toJson(),
             QByteArray(R"x({"name":"Repair","description":"","productCode":"","price":300,"costPrice":100,)x"
                        R"x("sku":"SV-1","stock":0,"category":"Beverages","sale_unit":"Piece (pc)","gstRate":18,)x"
                        R"x("lowStockAlert":10,"trackStock":false})x"));
}

// With the column the code is sent last, as the editor sends it, and only when the cell has
// one; the same line without the column is sent as before.
void TstCatalogueCsv::hsnCodeIsSentOnlyWithACode()
{
    const QByteArray head = "name,price,sku,stock,category,sale_unit";
    const QByteArray withColumn = head + ",hsnCode\nTea,12,T-1,7,Beverages,pc, 09023020 \nSugar,40,T-2,3,Beverages,kg,\n";
    const QByteArray without = head + "\nTea,12,T-1,7,Beverages,pc\nSugar,40,T-2,3,Beverages,kg\n";
    const CatalogueCsv::Review coded = CatalogueCsv::review(CatalogueCsv::read(withColumn), catalogue(), categories());
    const CatalogueCsv::Review plain = CatalogueCsv::review(CatalogueCsv::read(without), catalogue(), categories());
    QCOMPARE(coded.accepted.size(), 2);
    QCOMPARE(plain.accepted.size(), 2);
    // The closing brace is left off so that the expected hsnCode can be added at the end, which
    // pins it as the last key.
    const QByteArray tea = R"x({"name":"Tea","description":"","productCode":"","price":12,"costPrice":0,"sku":"T-1","stock":7,)x"
                           R"x("category":"Beverages","sale_unit":"Piece (pc)","gstRate":0,"lowStockAlert":10,"trackStock":true)x";
    QCOMPARE(plain.accepted[0].fields.toJson(), tea + "}");
    QCOMPARE(coded.accepted[0].fields.toJson(), tea + R"(,"hsnCode":"09023020"})");
    // A blank code cell must leave the key out altogether. The same bytes as the line from the
    // file without the column prove that no empty hsnCode is sent.
    QCOMPARE(coded.accepted[1].fields.toJson(), plain.accepted[1].fields.toJson());
}

// Exported codes come back as they were, the leading zero kept, into a shop that lacks them.
void TstCatalogueCsv::hsnCodesSurviveTheRoundTrip()
{
    // One code is stored as text with a leading zero, one as a number, and the last product has
    // none. All three have to pass through the same text column.
    const QList<QJsonObject> shop = objects(R"x([
      {"_id":"a","name":"Milk Powder","sku":"M-1","price":240,"stock":3,"category":"Dairy","sale_unit":"Piece (pc)",
       "hsnCode":"0402"},
      {"_id":"b","name":"Repair","sku":"S-1","price":300,"stock":0,"category":"Services","sale_unit":"Piece (pc)",
       "trackStock":false,"hsnCode":998719},
      {"_id":"c","name":"Loose Rice","sku":"R-1","price":60,"stock":50,"category":"Staples","sale_unit":"Kilogram (kg)"}])x");
    // Reviewed against an empty catalogue and no categories, so the lines come out as new products
    // with their fields filled in. Against their own shop they would only be skipped.
    const CatalogueCsv::Review review = CatalogueCsv::review(CatalogueCsv::read(CatalogueCsv::exportBytes(shop)), {}, {});
    QCOMPARE(refusedOf(review.refused), QStringList());
    QCOMPARE(review.accepted.size(), 3);
    QStringList codes;
    for (const auto &a : review.accepted)
        codes << ProductRecord::hsnCode(a.fields.toObject());
    QCOMPARE(codes, (QStringList{"0402", "998719", ""}));
    // The helper gives an empty string for Loose Rice, which alone would not tell a missing key
    // from an empty one, so the key itself is looked for.
    QVERIFY(!review.accepted[2].fields.toObject().contains("hsnCode"));
}

void TstCatalogueCsv::exportBytes()
{
    QList<QJsonObject> products = objects(R"([
      {"_id":"b","name":"Service","productCode":7,"price":50,"taxRate":18,"trackStock":false}])");
    products.prepend(QJsonObject{{"_id", "a"}, {"name", "Tea, \"Gold\""}, {"description", "Two\nlines"},
                                 {"productCode", "P-0042"}, {"price", 120}, {"costPrice", 80.5}, {"sku", "8901"},
                                 {"stock", 12}, {"category", "Beverages"}, {"sale_unit", "Piece (pc)"}, {"gstRate", 5.5},
                                 {"lowStockAlert", 3}, {"trackStock", true}, {"hsnCode", "0902"}});
    products << QJsonObject{{"_id", "c"}, {"name", "Repair"}, {"price", 300}, {"gstRate", 18}, {"hsnCode", 998719}};
    QCOMPARE(CatalogueCsv::exportBytes(products),
             QByteArray("\xEF\xBB\xBF"
                        "name,description,productCode,price,costPrice,sku,stock,category,sale_unit,gstRate,lowStockAlert,trackStock,"
                        "hsnCode\r\n"
                        "\"Tea, \"\"Gold\"\"\",\"Two\nlines\",0042,120.00,80.50,8901,12,Beverages,Piece (pc),5.5,3,true,0902\r\n"
                        "Service,,7,50.00,0.00,,0,,,18,10,false,\r\n"
                        "Repair,,,300.00,0.00,,0,,,18,10,true,998719\r\n"));
}

void TstCatalogueCsv::exportedFileImportsAsAlreadyThere()
{
    QList<QJsonObject> shop = catalogue();
    shop << QJsonObject{{"_id", "p3"}, {"name", "Rice \"Royal\", 5kg"}, {"description", "Long\r\ngrain"}, {"sku", "R;1"},
                        {"productCode", "P-12"}, {"price", 450.75}, {"stock", 2}, {"category", "Staples"},
                        {"sale_unit", "Kilogram (kg)"}};
    const CatalogueCsv::Review review = CatalogueCsv::review(CatalogueCsv::read(CatalogueCsv::exportBytes(shop)), shop, categories());
    QCOMPARE(acceptedOf(review), QStringList());
    QCOMPARE(refusedOf(review.refused), QStringList());
    QCOMPARE(refusedOf(review.already, false), (QStringList{"2", "3", "4"}));
}

// Text that a spreadsheet would run is written as text, and reading the file back gives the
// catalogue as it was (quotes that were there are kept, numbers stay numbers).
void TstCatalogueCsv::formulaLikeTextSurvivesTheRoundTrip()
{
    // Covers cells that begin with =, +, -, @ and a tab, next to two that must not be changed for
    // good: a name with its own leading apostrophe and a SKU that is simply a negative number.
    const QList<QJsonObject> shop = objects(R"x([
      {"_id":"a","name":"=HYPERLINK(\"http://evil.in\",\"Tea\")","description":"+91 leaf","sku":"-SKU-1","price":10,
       "stock":4,"category":"@Drinks","sale_unit":"Piece (pc)","gstRate":5,"lowStockAlert":2,"trackStock":true},
      {"_id":"b","name":"'Quoted' Dal","description":"\t-tab","sku":"-42","price":0.5,"stock":0,"category":"@Drinks",
       "sale_unit":"Kilogram (kg)","trackStock":false}])x");
    const QByteArray file = CatalogueCsv::exportBytes(shop);
    // The added apostrophe stands inside the CSV quotes, directly before the equals sign, so it
    // becomes the first character of the cell once a spreadsheet has removed the quotes.
    QVERIFY(file.contains("\"'=HYPERLINK("));
    QVERIFY(file.contains(",'-SKU-1,"));
    // -42 starts with a minus like -SKU-1 but is a plain number, so it is written without an
    // apostrophe.
    QVERIFY(file.contains(",-42,"));
    const CatalogueCsv::Review review = CatalogueCsv::review(CatalogueCsv::read(file), {}, {});
    QCOMPARE(refusedOf(review.refused), QStringList());
    QCOMPARE(review.accepted.size(), 2);
    const QJsonObject first = review.accepted[0].fields.toObject();
    QCOMPARE(first.value("name").toString(), QString("=HYPERLINK(\"http://evil.in\",\"Tea\")"));
    QCOMPARE(first.value("description").toString(), QString("+91 leaf"));
    QCOMPARE(first.value("sku").toString(), QString("-SKU-1"));
    QCOMPARE(first.value("category").toString(), QString("@Drinks"));
    // The added apostrophe has to be gone from the category as well. If it stayed, the import
    // would offer to create a category with a changed name.
    QCOMPARE(review.newCategories, QStringList{"@Drinks"});
    const QJsonObject second = review.accepted[1].fields.toObject();
    // This apostrophe belongs to the name. An import that removed every leading apostrophe would
    // turn the name into "Quoted' Dal".
    QCOMPARE(second.value("name").toString(), QString("'Quoted' Dal"));
    QCOMPARE(second.value("sku").toString(), QString("-42"));
    QCOMPARE(second.value("price").toDouble(), 0.5);
    // The description keeps what the importer keeps of any cell: its text without the blanks
    // around it.
    QCOMPARE(second.value("description").toString(), QString("-tab"));
}

void TstCatalogueCsv::tenThousandLines()
{
    QByteArray file = kHeader;
    for (int i = 1; i <= 10000; ++i)
        file += QStringLiteral("\"Item %1, pack\",%2,SKU-%1,%3,Shelf %4,pc\r\n")
                    .arg(i)
                    .arg(i % 1000 == 0 ? QStringLiteral("\"1,000\"") : QStringLiteral("10.5"))
                    .arg(i % 50)
                    .arg(i % 7)
                    .toUtf8();
    file += "Item 1 again,10,sku-1,1,Shelf 1,pc\r\n";
    const CatalogueCsv::Review review = CatalogueCsv::review(CatalogueCsv::read(file), catalogue(), categories());
    QCOMPARE(review.accepted.size(), 9990);
    QCOMPARE(review.accepted.last().line, 10000);
    QCOMPARE(review.refused.size(), 11);
    QCOMPARE(review.refused.first().line, 1001);
    QCOMPARE(review.refused.first().reason, QString("Enter a valid selling price"));
    QCOMPARE(review.refused.last().reason, QString("Duplicate SKU sku-1 (also on line 2)"));
    QCOMPARE(review.newCategories.size(), 7);
}

void TstCatalogueCsv::exportLoadsEveryPageAndNeverOverwrites()
{
    Shop shop;
    // Together with the two from the fixture this makes five products, which a page size of 2
    // splits into two full pages and a short one.
    for (int i = 0; i < 3; ++i)
        shop.products.append(QJsonObject{{"_id", QString("x%1").arg(i)}, {"name", QString("Extra %1").arg(i)}, {"price", 1}});
    shop.model.setPageSize(2);
    // Takes the name the export would choose for the fixed date, so it has to move on to "(2)".
    const QString taken = shop.documents.filePath("Products 2026-12-14.csv");
    QFile old(taken);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    await(shop.model.exportAsync());
    QCOMPARE(shop.api.server.requestsTo("GET", "/api/products").size(), 3); // 2 + 2 + 1: the short page is the last
    QFile written(shop.documents.filePath("Products 2026-12-14 (2).csv"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QList<QJsonObject> all;
    for (const QJsonValue &v : shop.products)
        all << v.toObject();
    // The expected bytes are built from the server's own list in its order, so a lost, repeated or
    // misplaced page would show here.
    QCOMPARE(written.readAll(), CatalogueCsv::exportBytes(all));
    // The earlier file is opened again to check that its content was left as it was.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QCOMPARE(shop.messages.text(), "Saved 5 products to " + QDir::toNativeSeparators(written.fileName()));
    QVERIFY(!shop.model.busy());
}

void TstCatalogueCsv::exportWithAFailedPageWritesNothing()
{
    Shop shop;
    // A page of one product is a full page, so the export has to ask for page 2, and that is the
    // request that fails. With a larger page size the single product would end the export before
    // the failure.
    shop.model.setPageSize(1);
    shop.api.server.on("GET", "/api/products", [](const FakeHttpServer::Request &r) {
        if (r.query.contains("page=2"))
            return Response::json(500, R"({"message":"Database is busy"})");
        return Response::json(200, R"([{"_id":"p1","name":"Tea"}])");
    });
    await(shop.model.exportAsync());
    // The first page had already arrived when the second failed. A file with only part of the
    // products could pass for a complete export, so the folder must stay empty.
    QCOMPARE(QDir(shop.documents.path()).entryList(QDir::Files), QStringList());
    QVERIFY(shop.messages.text().startsWith("Error: "));
    QVERIFY(shop.messages.text().contains("Database is busy"));
    QVERIFY(!shop.model.busy());
}

void TstCatalogueCsv::importCreatesCategoriesThenProductsAndSecondRunNothing()
{
    Shop shop;
    const QString path = shop.file(kHeader + "Masala Tea,100,8901,1,Beverages,pc\r\nMilk,30,M-1,10,Dairy,pc\r\n"
                                             "Bad,x,B-1,1,Dairy,pc\r\nCurd,40,M-2,5,dairy,kg\r\n");
    CatalogueTransferModel *seen = nullptr;
    // The scripted answer keeps the model found in the dialog's arguments before it says yes. The
    // later comparison shows that the dialog is given this very model and not a copy of its
    // figures.
    shop.dialogs.script << [&seen](const QVariantMap &arguments) {
        seen = ScriptedDialogs::modelOf<CatalogueTransferModel>(arguments);
        return QVariant(true);
    };
    await(shop.model.importAsync(path));
    QCOMPARE(shop.dialogs.opened, QStringList{"catalogueImport"});
    QCOMPARE(seen, &shop.model);
    QCOMPARE(shop.model.importLabel(), QString("Import 2 products"));
    QCOMPARE(shop.model.refusals()->rowCount(), 1);
    QCOMPARE(shop.model.refusals()->rowAt(0).value("reason").toString(), QString("Enter a valid selling price"));
    QCOMPARE(shop.model.reviewSummary(), QString("2 products ready to import. 1 product already in the catalogue will be "
                                                 "skipped. New categories to create: Dairy. 1 line is refused:"));
    // One category post serves both products despite the two spellings, and it comes before them
    // so that the category exists when they are sent. Masala Tea and Bad cause no post.
    QCOMPARE(shop.posts(), (QStringList{"/api/categories Dairy", "/api/products Milk", "/api/products Curd"}));
    const QJsonObject category = shop.api.server.requestsTo("POST", "/api/categories").first().json().toObject();
    QCOMPARE(category.value("userId").toString(), QString("u1"));
    // The last post is Curd. Its line says "dairy", but the product is sent with the spelling of
    // the category that was created.
    QCOMPARE(shop.api.server.requestsTo("POST", "/api/products").last().json().toObject().value("category").toString(),
             QString("Dairy"));
    QCOMPARE(shop.messages.text(), QString("Import finished: 2 created, 1 already in the catalogue, 1 refused, 0 failed"));
    QCOMPARE(shop.provider.productCount(), 2); // the catalogue holds what was made
    QVERIFY(!shop.model.busy());

    // The same file again: everything is there; nothing to ask about but the refused line.
    MessageBar again;
    // The second run writes to its own message bar, so text left over from the first run cannot
    // satisfy the check below.
    ScreenContext context = shop.model.context();
    context.messages = &again;
    shop.model.setContext(context);
    // Forgets the requests of the first run so that posts() speaks for the second alone. The
    // products kept in the Shop remain, which is why Milk and Curd now count as already there
    // along with Masala Tea.
    shop.api.server.clear();
    // The answer no ends in "Import finished" and not "Import cancelled", because with nothing to
    // import there was nothing to call off.
    shop.dialogs.script << ScriptedDialogs::reply(false);
    await(shop.model.importAsync(path));
    QCOMPARE(shop.posts(), QStringList());
    QCOMPARE(shop.model.importLabel(), QString("Nothing to import"));
    QCOMPARE(again.text(), QString("Import finished: 0 created, 3 already in the catalogue, 1 refused, 0 failed"));
}

void TstCatalogueCsv::importAnsweredNoCreatesNothing()
{
    Shop shop;
    // Closing the dialog gives an invalid QVariant instead of false, and it has to count as a no.
    shop.dialogs.script << ScriptedDialogs::reply(QVariant()); // Escape
    await(shop.model.importAsync(shop.file(kHeader + "Milk,30,M-1,10,Dairy,pc\r\n")));
    QCOMPARE(shop.posts(), QStringList());
    QCOMPARE(shop.messages.text(), QString("Import cancelled: nothing was imported"));
    QVERIFY(!shop.model.busy());
}

void TstCatalogueCsv::unusableFilesAreRefusedWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Empty bytes tell the test to use a path where no file was written.
    QTest::newRow("no such file") << QByteArray() << QString("Could not open ");
    QTest::newRow("no name column") << QByteArray("sku,price\n1,2\n") << QString("products.csv: The file has no \"name\" column");
}

void TstCatalogueCsv::unusableFilesAreRefusedWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Shop shop;
    // Only the start of the message is compared, so the path that follows "Could not open " need
    // not be spelled out in the row.
    const QString path = bytes.isEmpty() ? shop.files.filePath("missing.csv") : shop.file(bytes);
    await(shop.model.importAsync(path));
    QVERIFY2(shop.messages.text().startsWith(message), qPrintable(shop.messages.text()));
    QCOMPARE(shop.api.server.requests().size(), 0); // refused before the catalogue is asked
    QCOMPARE(shop.dialogs.opened, QStringList());
    QVERIFY(!shop.model.busy());
}

void TstCatalogueCsv::failedProducts_data()
{
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("posts");
    QTest::newRow("refused by the server: the next goes on")
        << false << QString("Import finished: 2 created, 0 already in the catalogue, 0 refused, 1 failed "
                            "(line 3: Product code P-5 is already in use)") << 3;
    QTest::newRow("server unreachable: stopped")
        << true << QString("Import stopped: 1 created, 1 not imported, 0 already in the catalogue, 0 refused, 1 failed (line 3: ")
        << 2;
}

void TstCatalogueCsv::failedProducts()
{
    QFETCH(bool, unreachable);
    QFETCH(QString, message);
    QFETCH(int, posts);
    Shop shop;
    // The hanging answer never comes, so the client's own timeout ends the wait. 300 ms keeps that
    // row short.
    shop.api.client.setTimeout(std::chrono::milliseconds(300));
    shop.onProductPost = [unreachable](int n) -> std::optional<Response> {
        // Posts other than the second go to the Shop's normal handler, which stores them and
        // answers 201.
        if (n != 2)
            return std::nullopt;
        if (unreachable) {
            Response r;
            r.hang = true;
            return r;
        }
        return Response::json(409, R"({"message":"Product code P-5 is already in use"})");
    };
    shop.dialogs.script << ScriptedDialogs::reply(true);
    await(shop.model.importAsync(shop.file(kHeader + "A,1,A-1,1,Beverages,pc\r\nB,1,A-2,1,Beverages,pc\r\n"
                                                     "C,1,A-3,1,Beverages,pc\r\n")));
    QVERIFY2(shop.messages.text().startsWith(message), qPrintable(shop.messages.text()));
    QCOMPARE(shop.productPosts, posts);
    // One failed product is enough to make the closing message an error, although others were
    // created.
    QCOMPARE(shop.messages.type(), MessageBar::Kind::Error);
}

// The cancel arrives while the second post is being handled, and the hook then lets that post be
// stored and answered as usual. The import must wait for this answer and count the product, or it
// would report fewer than the server holds. Of five products, two are created and the other three
// are never sent.
void TstCatalogueCsv::cancelMidwayKeepsWhatWasCreated()
{
    Shop shop;
    shop.onProductPost = [&shop](int n) -> std::optional<Response> {
        if (n == 2)
            shop.model.cancel(); // pressed while the second product is on its way
        return std::nullopt;
    };
    shop.dialogs.script << ScriptedDialogs::reply(true);
    QByteArray file = kHeader;
    for (int i = 1; i <= 5; ++i)
        file += QStringLiteral("Item %1,1,I-%1,1,Beverages,pc\r\n").arg(i).toUtf8();
    await(shop.model.importAsync(shop.file(file)));
    QCOMPARE(shop.productPosts, 2);
    QCOMPARE(shop.model.createdCount(), 2);
    QCOMPARE(shop.messages.text(),
             QString("Import cancelled: 2 created, 3 not imported, 0 already in the catalogue, 0 refused, 0 failed"));
    QVERIFY(!shop.model.busy());
}

// Supplies main with the application object that timers and network code need. The moc file has to
// be included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstCatalogueCsv)
#include "tst_cataloguecsv.moc"
