#include "store/ShopDatabase.h"
#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

QAtomicInt connectionCounter;

QString sqlError(const QSqlError &e)
{
    const QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

} // namespace

QString ShopDatabase::defaultFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder;
}

QString ShopDatabase::fileName(const QString &shopKey)
{
    // Shop ids are plain tokens; anything else (or nothing) gets a digest so the name can never
    // climb out of the folder or collide with another shop's.
    static const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-");
    bool plain = !shopKey.isEmpty() && shopKey.size() <= 64;
    for (const QChar c : shopKey)
        plain = plain && allowed.contains(c);
    const QString key = plain ? shopKey
        : QString::fromLatin1(QCryptographicHash::hash(shopKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return QStringLiteral("shop-%1.sqlite").arg(key);
}

std::unique_ptr<ShopDatabase> ShopDatabase::open(const QString &folder, const QString &shopKey,
                                                 const QList<TableSchema> &schemas, QString *error)
{
    std::unique_ptr<ShopDatabase> store(new ShopDatabase);
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Could not create %1").arg(QDir::toNativeSeparators(folder));
        return nullptr;
    }
    store->m_path = QDir(folder).filePath(fileName(shopKey));
    store->m_connection = QStringLiteral("quivo-shop-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    QString reason;
    // Judged first through a read-only connection: a file this build cannot use is moved aside
    // exactly as found (a writing connection would set pragmas or fold its log in on close).
    if (!store->probe(schemas, &reason)) {
        if (!store->moveAside(reason, error))
            return nullptr;
    } else if (!store->connect(error)) {
        return nullptr;
    }
    if (store->prepare(schemas, &reason) == Verdict::Ready)
        return store;
    store->disconnect();
    if (!store->moveAside(reason, error))
        return nullptr;
    if (store->prepare(schemas, &reason) != Verdict::Ready) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return store;
}

ShopDatabase::~ShopDatabase()
{
    disconnect();
}

QSqlDatabase ShopDatabase::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

bool ShopDatabase::connect(QString *error, bool readOnly)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        // Another instance of the app on the same account waits briefly instead of failing.
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open())
            return true;
        if (error)
            *error = QStringLiteral("Could not open %1: %2").arg(QDir::toNativeSeparators(m_path), sqlError(db.lastError()));
    }
    QSqlDatabase::removeDatabase(m_connection);
    return false;
}

void ShopDatabase::disconnect()
{
    if (m_connection.isEmpty() || !QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool ShopDatabase::exec(const QString &sql, QString *error)
{
    QSqlQuery q(db());
    if (q.exec(sql))
        return true;
    if (error)
        *error = sqlError(q.lastError());
    return false;
}

bool ShopDatabase::probe(const QList<TableSchema> &schemas, QString *reason)
{
    if (!QFileInfo::exists(m_path))
        return true;
    {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray header = file.read(16);
            if (!header.isEmpty() && header != QByteArray("SQLite format 3\0", 16)) {
                *reason = QStringLiteral("it is not a database");
                return false;
            }
        }
    }
    QString e;
    if (!connect(&e, true)) {
        *reason = e;
        return false;
    }
    const bool usable = check(schemas, reason) == Verdict::Ready;
    disconnect();
    return usable;
}

ShopDatabase::Verdict ShopDatabase::check(const QList<TableSchema> &schemas, QString *reason)
{
    QSqlDatabase conn = db();
    auto intPragma = [&](const char *name, bool *ok) {
        QSqlQuery q(conn);
        *ok = q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) && q.next();
        if (!*ok)
            *reason = sqlError(q.lastError());
        return *ok ? q.value(0).toInt() : 0;
    };
    bool ok = false;
    // A file that is not SQLite at all fails on its first read ("file is not a database").
    const int appId = intPragma("application_id", &ok);
    int tables = 0;
    if (ok) {
        QSqlQuery q(conn);
        ok = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next();
        tables = ok ? q.value(0).toInt() : 0;
        if (!ok)
            *reason = sqlError(q.lastError());
    }
    if (!ok)
        return Verdict::Unreadable;
    const int format = intPragma("user_version", &ok);
    if (appId != applicationId && (appId != 0 || tables > 0)) {
        *reason = QStringLiteral("it is not a Quivo shop file");
        return Verdict::Unreadable;
    }
    if (format > formatVersion) {
        *reason = QStringLiteral("it was written by a newer version of Quivo");
        return Verdict::Unreadable;
    }
    {
        QSqlQuery q(conn);
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok")) {
            *reason = q.lastError().isValid() ? sqlError(q.lastError()) : QStringLiteral("it is damaged (%1)").arg(q.value(0).toString());
            return Verdict::Unreadable;
        }
    }
    for (const TableSchema &schema : schemas) {
        if (schemaVersion(schema.owner) > schema.version) {
            *reason = QStringLiteral("its %1 tables were written by a newer version of Quivo").arg(schema.owner);
            return Verdict::Unreadable;
        }
    }
    return Verdict::Ready;
}

ShopDatabase::Verdict ShopDatabase::prepare(const QList<TableSchema> &schemas, QString *reason)
{
    QSqlQuery idQuery(db());
    const bool ok = idQuery.exec(QStringLiteral("PRAGMA application_id")) && idQuery.next();
    const int appId = ok ? idQuery.value(0).toInt() : 0;
    idQuery.finish();
    QString e;
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"), &e) || !exec(QStringLiteral("PRAGMA synchronous=NORMAL"), &e)
        || !exec(QStringLiteral("PRAGMA foreign_keys=ON"), &e)) {
        *reason = e;
        return Verdict::Unreadable;
    }
    if (appId == 0) {
        exec(QStringLiteral("PRAGMA application_id=%1").arg(applicationId));
        exec(QStringLiteral("PRAGMA user_version=%1").arg(formatVersion));
    }
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS store_schema (owner TEXT PRIMARY KEY, version INTEGER NOT NULL)"), &e)) {
        *reason = e;
        return Verdict::Unreadable;
    }
    for (const TableSchema &schema : schemas) {
        if (!ensureSchema(schema, &e)) {
            *reason = e;
            return Verdict::Unreadable;
        }
    }
    return Verdict::Ready;
}

bool ShopDatabase::moveAside(const QString &reason, QString *error)
{
    disconnect();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.unreadable-%2").arg(m_path, stamp);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = QStringLiteral("%1.unreadable-%2-%3").arg(m_path, stamp).arg(n);
    // The write-ahead log holds the latest commits: it travels with its file.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(m_path + suffix) && !QFile::rename(m_path + suffix, aside + suffix)) {
            if (error)
                *error = QStringLiteral("The shop's data file %1 cannot be read (%2) and could not be moved aside")
                             .arg(QDir::toNativeSeparators(m_path), reason);
            return false;
        }
    }
    m_movedAsidePath = aside;
    m_movedAside = QStringLiteral("The shop's data on this computer could not be read (%1). It was kept as %2 and a new one was started.")
                       .arg(reason, QDir::toNativeSeparators(aside));
    qWarning().noquote() << m_movedAside;
    return connect(error);
}

int ShopDatabase::schemaVersion(const QString &owner) const
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT version FROM store_schema WHERE owner = ?"));
    q.addBindValue(owner);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

bool ShopDatabase::ensureSchema(const TableSchema &schema, QString *error)
{
    const int current = schemaVersion(schema.owner);
    if (current == schema.version)
        return true;
    if (current > schema.version) {
        if (error)
            *error = QStringLiteral("its %1 tables were written by a newer version of Quivo").arg(schema.owner);
        return false;
    }
    return transaction(Commit::Durable, [&](QSqlDatabase &conn) {
        if (schema.upgrade && !schema.upgrade(conn, current))
            return false;
        QSqlQuery q(conn);
        q.prepare(QStringLiteral("INSERT INTO store_schema (owner, version) VALUES (?, ?) "
                                 "ON CONFLICT(owner) DO UPDATE SET version = excluded.version"));
        q.addBindValue(schema.owner);
        q.addBindValue(schema.version);
        return q.exec();
    }, error);
}

bool ShopDatabase::transaction(Commit commit, const std::function<bool(QSqlDatabase &)> &body, QString *error)
{
    const bool durable = commit == Commit::Durable;
    // synchronous cannot change inside a transaction; it applies to the commit that follows.
    if (durable && !exec(QStringLiteral("PRAGMA synchronous=FULL"), error))
        return false;
    struct Restore {
        ShopDatabase *self;
        bool on;
        ~Restore() { if (on) self->exec(QStringLiteral("PRAGMA synchronous=NORMAL")); }
    } restore{this, durable};
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    QSqlDatabase conn = db();
    bool done = false;
    try {
        done = body(conn);
    } catch (...) {
        exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    if (!done) {
        if (error && error->isEmpty())
            *error = QStringLiteral("the change was not saved");
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!exec(QStringLiteral("COMMIT"), error)) {
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}
