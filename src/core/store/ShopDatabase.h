#pragma once
// The database one shop account keeps on this machine (SQLite through Qt SQL). Several stores
// share the file; each owns its tables and their schema version.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The tables of one store: their owner's name, the newest version this build knows, and the
// steps that bring the tables from `from` (0: none yet) to `version` inside one transaction.
struct TableSchema {
    QString owner;
    int version = 1;
    std::function<bool(QSqlDatabase &db, int from)> upgrade;
};

class ShopDatabase {
public:
    // How hard a commit insists on reaching the disk.
    enum class Commit {
        Normal,  // WAL with synchronous=NORMAL: consistent after a crash, may lose the last commits on power loss
        Durable, // synchronous=FULL for this commit: on disk when commit returns
    };

    // Opens (creating when missing) the database of `shopKey` in `folder` and brings every
    // schema up to its version. A file that cannot be read — damaged, not ours, or written by
    // a newer build — is renamed aside (never deleted) and a fresh one started; movedAside()
    // then tells what happened. Null only when no file can be opened at all (`error` says why).
    static std::unique_ptr<ShopDatabase> open(const QString &folder, const QString &shopKey,
                                              const QList<TableSchema> &schemas, QString *error = nullptr);
    ~ShopDatabase();
    ShopDatabase(const ShopDatabase &) = delete;
    ShopDatabase &operator=(const ShopDatabase &) = delete;

    // QStandardPaths::AppDataLocation (created when missing).
    static QString defaultFolder();
    // The file name of a shop's database; any shop key gives a plain file name in the folder.
    static QString fileName(const QString &shopKey);

    QSqlDatabase db() const;
    QString path() const { return m_path; }
    QString connectionName() const { return m_connection; }
    // Non-empty when the file found on open could not be used: a message for the owner that
    // names where it was kept.
    QString movedAside() const { return m_movedAside; }
    QString movedAsidePath() const { return m_movedAsidePath; }

    // The version of an owner's tables in this file; 0 when it has none.
    int schemaVersion(const QString &owner) const;
    // Brings a store's tables to its version after open (stores that come later). False with
    // `error` when the file holds a newer version of them or the upgrade failed; the tables are
    // then left as they were and must not be used by this build.
    bool ensureSchema(const TableSchema &schema, QString *error = nullptr);

    // Runs `body` in one transaction (BEGIN IMMEDIATE) and commits when it returns true; rolls
    // back when it returns false or the commit fails. True when committed.
    bool transaction(Commit commit, const std::function<bool(QSqlDatabase &)> &body, QString *error = nullptr);

    // Format of the file itself (PRAGMA user_version) and the mark that says it is ours.
    static constexpr int formatVersion = 1;
    static constexpr int applicationId = 0x5175764f; // "QuvO"

private:
    ShopDatabase() = default;
    enum class Verdict { Ready, Unreadable };
    bool probe(const QList<TableSchema> &schemas, QString *reason);
    Verdict check(const QList<TableSchema> &schemas, QString *reason);
    Verdict prepare(const QList<TableSchema> &schemas, QString *reason);
    bool connect(QString *error, bool readOnly = false);
    void disconnect();
    bool moveAside(const QString &reason, QString *error);
    bool exec(const QString &sql, QString *error = nullptr);

    QString m_path;
    QString m_connection;
    QString m_movedAside;
    QString m_movedAsidePath;
};
