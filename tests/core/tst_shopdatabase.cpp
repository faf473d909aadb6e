#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "store/ShopDatabase.h"

namespace {

// A store with one table; version 2 adds a column.
TableSchema notesSchema(int version, QList<int> *upgradesFrom = nullptr)
{
    return {QStringLiteral("notes"), version, [version, upgradesFrom](QSqlDatabase &db, int from) {
        if (upgradesFrom)
            upgradesFrom->append(from);
        QSqlQuery q(db);
        if (from < 1 && !q.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)")))
            return false;
        if (from < 2 && version >= 2 && !q.exec(QStringLiteral("ALTER TABLE notes ADD COLUMN tag TEXT")))
            return false;
        return true;
    }};
}

int count(ShopDatabase &store, const QString &table)
{
    QSqlQuery q(store.db());
    return q.exec(QStringLiteral("SELECT count(*) FROM ") + table) && q.next() ? q.value(0).toInt() : -1;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a SQLite file with raw pragmas through a connection of its own.
void writeSqlite(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

} // namespace

class TstShopDatabase : public QObject {
    Q_OBJECT
private slots:
    void fileNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("plain");
        QTest::newRow("shop id") << "6650a1b2c3" << true;
        QTest::newRow("dashes") << "shop_1-a" << true;
        QTest::newRow("climbing") << "../../etc/passwd" << false;
        QTest::newRow("separator") << "a\\b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("unicode") << QString::fromUtf8("दुकान") << false;
        QTest::newRow("long") << QString(200, QLatin1Char('a')) << false;
    }
    void fileNamesStayInTheFolder()
    {
        QFETCH(QString, key);
        QFETCH(bool, plain);
        const QString name = ShopDatabase::fileName(key);
        QVERIFY(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral("..")));
        if (!key.isEmpty())
            QCOMPARE(name.contains(key), plain);
        QVERIFY(name.endsWith(QStringLiteral(".sqlite")));
        if (!plain && !key.isEmpty())
            QVERIFY(ShopDatabase::fileName(key) != ShopDatabase::fileName(key + QLatin1Char('x')));
    }

    // A fresh file is ours, in WAL mode, with the store's tables; reopening keeps the rows and
    // upgrades only the owner whose version moved.
    void createsAndUpgrades()
    {
        QTemporaryDir dir;
        QList<int> upgrades;
        {
            auto store = ShopDatabase::open(dir.path(), QStringLiteral("s1"), {notesSchema(1, &upgrades)});
            QVERIFY(store);
            QVERIFY(store->movedAside().isEmpty());
            QCOMPARE(store->schemaVersion(QStringLiteral("notes")), 1);
            QSqlQuery q(store->db());
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('kept')")));
        }
        {
            auto store = ShopDatabase::open(dir.path(), QStringLiteral("s1"), {notesSchema(2, &upgrades)});
            QVERIFY(store);
            QCOMPARE(store->schemaVersion(QStringLiteral("notes")), 2);
            QCOMPARE(count(*store, QStringLiteral("notes")), 1);
            QSqlQuery q(store->db());
            QVERIFY(q.exec(QStringLiteral("SELECT tag FROM notes")));
            // A second store added later gets its own version next to the first.
            QVERIFY(store->ensureSchema({QStringLiteral("other"), 3, [](QSqlDatabase &db, int) {
                return QSqlQuery(db).exec(QStringLiteral("CREATE TABLE other (x)"));
            }}));
            QCOMPARE(store->schemaVersion(QStringLiteral("other")), 3);
            QString error;
            QVERIFY(!store->ensureSchema(notesSchema(1), &error));
            QVERIFY(error.contains(QStringLiteral("newer")));
        }
        QCOMPARE(upgrades, (QList<int>{0, 1}));
        // Each shop has its own file; two open at once each have their connection.
        auto a = ShopDatabase::open(dir.path(), QStringLiteral("s1"), {notesSchema(2)});
        auto b = ShopDatabase::open(dir.path(), QStringLiteral("s2"), {notesSchema(2)});
        QVERIFY(a && b);
        QVERIFY(a->connectionName() != b->connectionName());
        QCOMPARE(count(*a, QStringLiteral("notes")), 1);
        QCOMPARE(count(*b, QStringLiteral("notes")), 0);
    }

    // Whatever the file found, it is renamed aside byte for byte (with its log), the owner is
    // told where, and a working empty database takes its place.
    void unreadableFilesAreMovedAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << "garbage" << "not a database";
        QTest::newRow("empty header") << "zeros" << "";
        QTest::newRow("someone else's") << "foreign" << "not a Quivo shop file";
        QTest::newRow("newer file format") << "newer-format" << "newer version";
        QTest::newRow("newer tables") << "newer-tables" << "notes tables were written by a newer version";
        QTest::newRow("damaged page") << "damaged" << "";
    }
    void unreadableFilesAreMovedAside()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(ShopDatabase::fileName(QStringLiteral("s1")));
        const QString ours = QStringLiteral("PRAGMA application_id=%1").arg(ShopDatabase::applicationId);
        if (kind == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("this is not SQLite at all, just some text that was left here").repeated(100));
        } else if (kind == QLatin1String("zeros")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, '\xff'));
        } else if (kind == QLatin1String("foreign")) {
            writeSqlite(path, {QStringLiteral("CREATE TABLE photos (x)")});
        } else if (kind == QLatin1String("newer-format")) {
            writeSqlite(path, {ours, QStringLiteral("PRAGMA user_version=%1").arg(ShopDatabase::formatVersion + 1)});
        } else if (kind == QLatin1String("newer-tables")) {
            writeSqlite(path, {ours, QStringLiteral("CREATE TABLE store_schema (owner TEXT PRIMARY KEY, version INTEGER)"),
                               QStringLiteral("INSERT INTO store_schema VALUES ('notes', 9)")});
        } else if (kind == QLatin1String("damaged")) {
            QStringList fill{ours, QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"),
                             QStringLiteral("CREATE INDEX notes_text ON notes(text)"), QStringLiteral("BEGIN")};
            for (int i = 0; i < 400; ++i)
                fill << QStringLiteral("INSERT INTO notes (text) VALUES ('%1')").arg(QString(60, QChar(u'a' + i % 26)));
            writeSqlite(path, fill << QStringLiteral("COMMIT"));
            // Scribble over the middle of the file, past the header and the schema page.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 8 * 4096);
            f.seek(size / 2);
            f.write(QByteArray(8192, '\x5a'));
        }
        // A log beside the file travels with it.
        QFile wal(path + QStringLiteral("-wal"));
        if (kind == QLatin1String("garbage")) {
            QVERIFY(wal.open(QIODevice::WriteOnly));
            wal.write("log");
            wal.close();
        }
        const QByteArray before = readAll(path);
        QVERIFY(!before.isEmpty());

        QString error;
        auto store = ShopDatabase::open(dir.path(), QStringLiteral("s1"), {notesSchema(2)}, &error);
        QVERIFY2(store, qPrintable(error));
        QVERIFY(!store->movedAside().isEmpty());
        QVERIFY2(store->movedAside().contains(reason), qPrintable(store->movedAside()));
        QVERIFY(store->movedAside().contains(QDir::toNativeSeparators(store->movedAsidePath())));
        QCOMPARE(readAll(store->movedAsidePath()), before);
        if (kind == QLatin1String("garbage"))
            QCOMPARE(readAll(store->movedAsidePath() + QStringLiteral("-wal")), QByteArray("log"));
        QCOMPARE(count(*store, QStringLiteral("notes")), 0);
        QSqlQuery q(store->db());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO notes (text, tag) VALUES ('new', 't')")));
    }

    // A body that fails or throws leaves nothing behind; a durable commit is visible to another
    // connection and the connection goes back to its normal setting.
    void transactions()
    {
        QTemporaryDir dir;
        auto store = ShopDatabase::open(dir.path(), QStringLiteral("s1"), {notesSchema(1)});
        QVERIFY(store);
        auto insert = [](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO notes (text) VALUES (?)"));
            q.addBindValue(QStringLiteral("one"));
            return q.exec();
        };
        QVERIFY(!store->transaction(ShopDatabase::Commit::Durable, [&](QSqlDatabase &db) { insert(db); return false; }));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store->transaction(ShopDatabase::Commit::Durable, [&](QSqlDatabase &db) -> bool {
            insert(db);
            throw std::runtime_error("stop");
        }));
        QCOMPARE(count(*store, QStringLiteral("notes")), 0);
        QString error;
        QVERIFY(!store->transaction(ShopDatabase::Commit::Normal, [](QSqlDatabase &db) {
            return QSqlQuery(db).exec(QStringLiteral("INSERT INTO missing VALUES (1)"));
        }, &error));
        QVERIFY(!error.isEmpty());

        QVERIFY(store->transaction(ShopDatabase::Commit::Durable, insert));
        auto other = ShopDatabase::open(dir.path(), QStringLiteral("s1"), {notesSchema(1)});
        QCOMPARE(count(*other, QStringLiteral("notes")), 1);
        QSqlQuery q(store->db());
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1); // NORMAL
    }
};

QTEST_GUILESS_MAIN(TstShopDatabase)
#include "tst_shopdatabase.moc"
