#include "store/CatalogueCopy.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QJsonDocument>
#include <QPromise>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {
const QString kOwner = QStringLiteral("catalogue");

QString sqlError(const QSqlQuery &q) { return q.lastError().text(); }

// Each worker opens the file on a connection of its own thread (connections do not cross threads).
template<typename Work>
bool onOwnConnection(const QString &path, QString *error, Work &&work)
{
    static QAtomicInteger<quint64> counter;
    const QString name = QStringLiteral("catalogue-copy-%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // The sale queue writes on the main connection: wait for it rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            ok = work(db);
            db.close();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QByteArray bodyOf(const QJsonObject &row) { return QJsonDocument(row).toJson(QJsonDocument::Compact); }
QByteArray bodyOf(const PackedRecord &row) { return bodyOf(row.toObject()); }

template <class Row>
bool replaceRows(QSqlDatabase &db, const QString &table, const QList<Row> &rows, QString *error)
{
    QSqlQuery clear(db);
    if (!clear.exec(QStringLiteral("DELETE FROM ") + table)) {
        if (error)
            *error = sqlError(clear);
        return false;
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (pos, body) VALUES (?, ?)").arg(table));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        insert.bindValue(0, qint64(i));
        insert.bindValue(1, bodyOf(rows[i]));
        if (!insert.exec()) {
            if (error)
                *error = sqlError(insert);
            return false;
        }
    }
    return true;
}

// A row is outside input (the file may be damaged or edited): what is not a JSON object is left out.
// Products are packed as they are read, so that the whole catalogue is never held parsed.
template <class Row = QJsonObject>
QList<Row> readRows(QSqlDatabase &db, const QString &sql, int &damaged, bool &ok, QString *error)
{
    QList<Row> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        ok = false;
        if (error)
            *error = sqlError(q);
        return out;
    }
    while (q.next()) {
        const QVariant body = q.value(0);
        QJsonParseError parse;
        const QJsonDocument doc = body.typeId() == QMetaType::QByteArray || body.typeId() == QMetaType::QString
            ? QJsonDocument::fromJson(body.toByteArray(), &parse)
            : QJsonDocument();
        if (!doc.isObject()) {
            ++damaged;
            continue;
        }
        out.append(Row(doc.object()));
    }
    return out;
}

bool run(QSqlDatabase &db, const std::function<bool()> &body, QString *error)
{
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (error)
            *error = sqlError(begin);
        return false;
    }
    if (!body()) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        if (error)
            *error = sqlError(commit);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}
} // namespace

TableSchema CatalogueCopy::schema()
{
    return {kOwner, 1, [](QSqlDatabase &db, int from) {
        if (from >= 1)
            return true;
        // One JSON record a row, in the order the backend listed them.
        QSqlQuery q(db);
        return q.exec(QStringLiteral("CREATE TABLE catalogue_products (pos INTEGER PRIMARY KEY, body BLOB NOT NULL)"))
            && q.exec(QStringLiteral("CREATE TABLE catalogue_categories (pos INTEGER PRIMARY KEY, body BLOB NOT NULL)"))
            && q.exec(QStringLiteral("CREATE TABLE catalogue_customers (id TEXT PRIMARY KEY, body BLOB NOT NULL)"))
            && q.exec(QStringLiteral("CREATE TABLE catalogue_meta (key TEXT PRIMARY KEY, value TEXT)"));
    }};
}

CatalogueCopy::Snapshot CatalogueCopy::read(QSqlDatabase db, int parts, QString *error)
{
    Snapshot s;
    bool ok = true;
    QSqlQuery meta(db);
    meta.prepare(QStringLiteral("SELECT value FROM catalogue_meta WHERE key = ?"));
    meta.addBindValue(QStringLiteral("savedAt"));
    if (!meta.exec()) {
        if (error)
            *error = sqlError(meta);
        return s;
    }
    if (meta.next()) {
        s.present = true;
        s.savedAt = QDateTime::fromString(meta.value(0).toString(), Qt::ISODateWithMs);
    }
    if (parts & Catalogue) {
        s.products = readRows<PackedRecord>(db, QStringLiteral("SELECT body FROM catalogue_products ORDER BY pos"), s.damaged, ok, error);
        s.categories = readRows(db, QStringLiteral("SELECT body FROM catalogue_categories ORDER BY pos"), s.damaged, ok, error);
    }
    if (parts & Customers)
        s.customers = readRows(db, QStringLiteral("SELECT body FROM catalogue_customers ORDER BY rowid"), s.damaged, ok, error);
    if (!ok)
        return Snapshot();
    return s;
}

bool CatalogueCopy::writeCatalogue(QSqlDatabase db, const QList<PackedRecord> &products,
                                   const QList<QJsonObject> &categories, const QDateTime &savedAt, QString *error)
{
    return run(db, [&] {
        if (!replaceRows(db, QStringLiteral("catalogue_products"), products, error)
            || !replaceRows(db, QStringLiteral("catalogue_categories"), categories, error))
            return false;
        QSqlQuery meta(db);
        meta.prepare(QStringLiteral("INSERT INTO catalogue_meta (key, value) VALUES (?, ?) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
        meta.addBindValue(QStringLiteral("savedAt"));
        meta.addBindValue(savedAt.toUTC().toString(Qt::ISODateWithMs));
        if (!meta.exec()) {
            if (error)
                *error = sqlError(meta);
            return false;
        }
        return true;
    }, error);
}

bool CatalogueCopy::mergeCustomers(QSqlDatabase db, const QList<QJsonObject> &customers, QString *error)
{
    return run(db, [&] {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO catalogue_customers (id, body) VALUES (?, ?) "
                                 "ON CONFLICT(id) DO UPDATE SET body = excluded.body"));
        for (const QJsonObject &c : customers) {
            const QJsonValue id = c.value(QLatin1String("_id"));
            if (!id.isString() || id.toString().isEmpty())
                continue;
            q.bindValue(0, id.toString());
            q.bindValue(1, QJsonDocument(c).toJson(QJsonDocument::Compact));
            if (!q.exec()) {
                if (error)
                    *error = sqlError(q);
                return false;
            }
        }
        return true;
    }, error);
}

CatalogueCopy::CatalogueCopy(QObject *parent) : QObject(parent) {}

CatalogueCopy::~CatalogueCopy()
{
    // A read or a save still running ends first (a save takes a fraction of a second): the
    // application may be closing, and with it the database driver.
    m_pendingCatalogue.reset();
    m_pendingCustomers.clear();
    for (const QPointer<QThread> &thread : std::as_const(m_threads))
        if (thread)
            thread->wait();
}

void CatalogueCopy::track(QThread *thread) const
{
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
}

bool CatalogueCopy::setDatabase(ShopDatabase *db, QString *error)
{
    m_pendingCatalogue.reset();
    m_pendingCustomers.clear();
    m_path.clear();
    if (!db)
        return true;
    if (!db->ensureSchema(schema(), error))
        return false;
    m_path = db->path();
    return true;
}

QFuture<CatalogueCopy::Snapshot> CatalogueCopy::load(int parts) const
{
    QPromise<Snapshot> promise;
    QFuture<Snapshot> future = promise.future();
    promise.start();
    if (m_path.isEmpty()) {
        promise.addResult(Snapshot());
        promise.finish();
        return future;
    }
    QThread *thread = QThread::create([path = m_path, parts, promise = std::move(promise)]() mutable {
        Snapshot s;
        QString error;
        onOwnConnection(path, &error, [&](QSqlDatabase &db) {
            s = read(db, parts, &error);
            return true;
        });
        if (!error.isEmpty())
            qDebug().noquote() << QStringLiteral("Catalogue copy not read: ") + error;
        if (s.damaged > 0)
            qDebug().noquote() << QStringLiteral("Catalogue copy: %1 damaged row(s) left out").arg(s.damaged);
        promise.addResult(std::move(s));
        promise.finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    track(thread);
    thread->start();
    return future;
}

void CatalogueCopy::saveCatalogue(QList<PackedRecord> products, QList<QJsonObject> categories, QDateTime savedAt)
{
    if (m_path.isEmpty())
        return;
    m_pendingCatalogue = Job{std::move(products), std::move(categories), std::move(savedAt), {}};
    runNext();
}

void CatalogueCopy::saveCustomers(QList<QJsonObject> customers)
{
    if (m_path.isEmpty() || customers.isEmpty())
        return;
    m_pendingCustomers.append(std::move(customers));
    runNext();
}

void CatalogueCopy::runNext()
{
    if (m_running || m_path.isEmpty())
        return;
    Job job;
    if (m_pendingCatalogue) {
        job = std::move(*m_pendingCatalogue);
        m_pendingCatalogue.reset();
    } else if (!m_pendingCustomers.isEmpty()) {
        for (const QList<QJsonObject> &batch : std::as_const(m_pendingCustomers))
            job.customers += batch;
        m_pendingCustomers.clear();
    } else {
        return;
    }
    m_running = true;
    auto outcome = std::make_shared<std::pair<bool, QString>>(false, QString());
    QThread *thread = QThread::create([path = m_path, job = std::move(job), outcome] {
        QString error;
        const bool ok = onOwnConnection(path, &error, [&](QSqlDatabase &db) {
            if (job.products)
                return writeCatalogue(db, *job.products, job.categories, job.savedAt, &error);
            return mergeCustomers(db, job.customers, &error);
        });
        *outcome = {ok, error};
    });
    connect(thread, &QThread::finished, this, [this, outcome] {
        m_running = false;
        if (!outcome->first)
            qDebug().noquote() << QStringLiteral("Catalogue copy not saved: ") + outcome->second;
        emit saved(outcome->first, outcome->second);
        runNext();
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    track(thread);
    thread->start();
}
