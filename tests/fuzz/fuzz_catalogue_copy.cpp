// The catalogue and customers saved on this machine, read back: the file may be damaged or
// edited, so each row is outside input. Input: one row a line (products, then after a line
// holding only "--", customers). Each row that is a JSON object comes back, in order, and
// survives a save and a read again; the others are counted, never fatal.
#include "FuzzSupport.h"
#include "lists/CatalogueIndex.h"
#include "providers/CustomerProvider.h"
#include "store/CatalogueCopy.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
QSqlDatabase database()
{
    static const QString name = [] {
        const QString n = QStringLiteral("fuzz-catalogue-copy");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), n);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            std::abort();
        QSqlDatabase handle = db;
        if (!CatalogueCopy::schema().upgrade(handle, 0))
            std::abort();
        QSqlQuery(db).exec(QStringLiteral("INSERT INTO catalogue_meta (key, value) VALUES ('savedAt', 'x')"));
        return n;
    }();
    return QSqlDatabase::database(name);
}

bool isRecord(const QByteArray &row) { return QJsonDocument::fromJson(row).isObject(); }
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QSqlDatabase db = database();
    QSqlQuery q(db);
    q.exec(QStringLiteral("DELETE FROM catalogue_products"));
    q.exec(QStringLiteral("DELETE FROM catalogue_customers"));
    const QList<QByteArray> lines = fuzz::bytes(data, size).split('\n');
    QList<QByteArray> products;
    QList<QByteArray> customers;
    bool inCustomers = false;
    for (const QByteArray &line : lines) {
        if (line == "--")
            inCustomers = true;
        else
            (inCustomers ? customers : products).append(line);
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO catalogue_products (pos, body) VALUES (?, ?)"));
    for (qsizetype i = 0; i < products.size(); ++i) {
        insert.bindValue(0, qint64(i));
        insert.bindValue(1, products[i]);
        insert.exec();
    }
    QSqlQuery insertCustomer(db);
    insertCustomer.prepare(QStringLiteral("INSERT OR REPLACE INTO catalogue_customers (id, body) VALUES (?, ?)"));
    for (qsizetype i = 0; i < customers.size(); ++i) {
        insertCustomer.bindValue(0, QString::number(i));
        insertCustomer.bindValue(1, customers[i]);
        insertCustomer.exec();
    }

    const CatalogueCopy::Snapshot saved = CatalogueCopy::read(db);
    FUZZ_CHECK(saved.present);
    qsizetype good = 0;
    for (const QByteArray &row : products)
        good += isRecord(row) ? 1 : 0;
    FUZZ_CHECK(saved.products.size() == good);
    qsizetype at = 0;
    for (const QByteArray &row : products)
        if (isRecord(row))
            FUZZ_CHECK(saved.products[at++].toObject() == QJsonDocument::fromJson(row).object());
    qsizetype goodCustomers = 0;
    for (const QByteArray &row : customers)
        goodCustomers += isRecord(row) ? 1 : 0;
    FUZZ_CHECK(saved.customers.size() == goodCustomers);
    FUZZ_CHECK(saved.damaged == (products.size() - good) + (customers.size() - goodCustomers));

    // What was read opens the till and answers a customer search.
    CatalogueIndex index;
    index.update(saved.products);
    FUZZ_CHECK(index.size() == saved.products.size());
    for (int i = 0; i < index.size(); ++i)
        index.product(i);
    index.sections(index.matching(QStringLiteral("a")), CatalogueIndex::SectionOrder::Listed, saved.categories);
    FUZZ_CHECK(CustomerProvider::matchingSaved(saved.customers, QString()).size() == saved.customers.size());
    CustomerProvider::matchingSaved(saved.customers, QStringLiteral("98"));

    // Saved again, it reads back the same.
    FUZZ_CHECK(CatalogueCopy::writeCatalogue(db, saved.products, saved.categories, QDateTime::currentDateTimeUtc()));
    const CatalogueCopy::Snapshot again = CatalogueCopy::read(db, CatalogueCopy::Catalogue);
    FUZZ_CHECK(again.products == saved.products && again.damaged == 0);
    return 0;
}
