// Rows of the sale queue as read back from disk. Input: the row's columns, one a line (kind,
// reference, held order or shift, invoice number, moment, state, attempts), then the stored body.
// Sales and shift rows (cash entries and closes made offline) alike.
// The row is read on its own and then from a real database between two sound rows: it is
// reported or read, never a crash, and the others are read whatever it holds.
#include "FuzzSupport.h"
#include "services/ApiService.h"
#include "store/SaleQueue.h"
#include "store/ShopDatabase.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QueueRow rowOf(const QByteArray &input)
{
    QList<QByteArray> parts = input.split('\n');
    auto take = [&parts]() { return parts.isEmpty() ? QByteArray() : parts.takeFirst(); };
    QueueRow row;
    row.seq = 2;
    row.kind = QString::fromUtf8(take());
    row.reference = QString::fromUtf8(take());
    row.heldOrderId = QString::fromUtf8(take());
    row.invoiceNo = QString::fromUtf8(take());
    row.soldAt = QString::fromUtf8(take());
    row.state = QString::fromUtf8(take());
    row.attempts = take().toLongLong();
    row.body = parts.join('\n');
    return row;
}

void checkRead(const QueuedSale &sale)
{
    FUZZ_CHECK(sale.seq == 2);
    FUZZ_CHECK((sale.state == QueuedSale::State::Damaged) == !sale.problem.isEmpty());
    if (sale.state == QueuedSale::State::Damaged) {
        FUZZ_CHECK(sale.quantities().isEmpty());
        return;
    }
    FUZZ_CHECK(SaleQueueRows::isReference(sale.reference));
    FUZZ_CHECK(sale.soldAt.isValid());
    FUZZ_CHECK(sale.attempts >= 0);
    if (sale.isShiftRow()) {
        // What is sent is what the backend takes: never stock, a shift, the moment in the body.
        FUZZ_CHECK(sale.quantities().isEmpty());
        FUZZ_CHECK(!sale.shiftId().trimmed().isEmpty());
        FUZZ_CHECK(sale.totalPaise >= 0);
        FUZZ_CHECK(QDateTime::fromString(sale.body.value(QueuedSale::momentKey(sale.kind)).toString(), Qt::ISODateWithMs) == sale.soldAt);
        if (sale.kind == QueuedSale::Kind::ShiftEntry && sale.entryKind != ShiftEntry::Kind::NoSale) {
            FUZZ_CHECK(sale.totalPaise > 0);
            FUZZ_CHECK(!sale.reason.trimmed().isEmpty() && sale.reason.size() <= 120);
        }
        if (sale.kind == QueuedSale::Kind::ShiftClose)
            FUZZ_CHECK(sale.body.value(QLatin1String("countedCount")).isObject());
        if (sale.kind == QueuedSale::Kind::ShiftOpen)
            FUZZ_CHECK(sale.body.value(QLatin1String("openingCount")).isObject());
    }
    const QHash<QString, qint64> q = sale.quantities();
    for (auto it = q.cbegin(); it != q.cend(); ++it)
        FUZZ_CHECK(it.value() >= 0);
}

ShopDatabase &database()
{
    static QTemporaryDir dir;
    static std::unique_ptr<ShopDatabase> db = ShopDatabase::open(dir.path(), QStringLiteral("fuzz"), {SaleQueue::schema()});
    FUZZ_CHECK(db);
    return *db;
}

void insert(ShopDatabase &db, const QueueRow &row)
{
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("INSERT INTO sale_queue (seq, kind, reference, held_order_id, body, invoice_no, sold_at, state, attempts)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : {QVariant(row.seq), QVariant(row.kind), QVariant(row.reference), QVariant(row.heldOrderId),
                              QVariant(row.body), QVariant(row.invoiceNo), QVariant(row.soldAt), QVariant(row.state),
                              QVariant(row.attempts)})
        // A null text would be SQL NULL, which the table refuses: on disk it can only be empty.
        q.addBindValue(v.typeId() == QMetaType::QString && v.toString().isNull()           ? QVariant(QStringLiteral(""))
                       : v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull() ? QVariant(QByteArray(""))
                                                                                          : v);
    if (!q.exec())
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    FUZZ_CHECK(q.lastError().type() == QSqlError::NoError);
}

void readBetweenSoundRows(const QueueRow &row)
{
    ShopDatabase &db = database();
    QSqlQuery(db.db()).exec(QStringLiteral("DELETE FROM sale_queue"));
    const QByteArray body = R"({"orderItems":[{"product":"p1","qty":2}],"totalPrice":20})";
    QueueRow sound{1, QStringLiteral("sale"), QStringLiteral("first"), QString(), body, QString(),
                   QStringLiteral("2026-03-02T14:05:00+05:30"), QStringLiteral("waiting"), QString(), 0, QString()};
    insert(db, sound);
    QueueRow fuzzed = row;
    // The reference is unique on disk: the sound rows keep theirs.
    if (fuzzed.reference == QLatin1String("first") || fuzzed.reference == QLatin1String("last"))
        fuzzed.reference += QLatin1Char('x');
    insert(db, fuzzed);
    sound.seq = 3;
    sound.reference = QStringLiteral("last");
    insert(db, sound);

    static ApiService api;
    SaleQueue queue(api);
    queue.setDatabase(&db);
    const QList<QueuedSale> rows = queue.rows();
    const bool fuzzedShown = fuzzed.state != QLatin1String("sent") && fuzzed.state != QLatin1String("voided");
    FUZZ_CHECK(rows.size() == (fuzzedShown ? 3 : 2));
    FUZZ_CHECK(rows.first().reference == QLatin1String("first") && rows.first().state == QueuedSale::State::Waiting);
    FUZZ_CHECK(rows.last().reference == QLatin1String("last") && rows.last().state == QueuedSale::State::Waiting);
    const qint64 sound2 = queue.waitingQuantities().value(QStringLiteral("p1"));
    FUZZ_CHECK(sound2 >= 4);
    queue.setDatabase(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QueueRow row = rowOf(fuzz::bytes(data, size));
    checkRead(SaleQueueRows::read(row));
    readBetweenSoundRows(row);
    return 0;
}
