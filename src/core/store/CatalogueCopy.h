#pragma once
// The till's catalogue and the customers it sells to, as last loaded from the backend, kept in
// the shop's database: the till opens from it at once and goes on selling without the backend.
#include "models/PackedRecord.h"
#include "store/ShopDatabase.h"
#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QSqlDatabase>
#include <optional>

class CatalogueCopy : public QObject {
    Q_OBJECT
public:
    struct Snapshot {
        bool present = false; // a catalogue was saved once
        QList<PackedRecord> products;
        QList<QJsonObject> categories;
        QList<QJsonObject> customers;
        QDateTime savedAt;
        int damaged = 0; // rows that could not be read (left out, kept in the file)
    };

    enum Part { Catalogue = 1, Customers = 2, Everything = 3 };

    static TableSchema schema();

    // The table work itself, on a connection of the calling thread.
    static Snapshot read(QSqlDatabase db, int parts = Everything, QString *error = nullptr);
    // Replaces the saved catalogue (products and categories together) in one transaction.
    static bool writeCatalogue(QSqlDatabase db, const QList<PackedRecord> &products,
                               const QList<QJsonObject> &categories, const QDateTime &savedAt, QString *error = nullptr);
    // Adds or replaces customers by their _id; records without one are left out.
    static bool mergeCustomers(QSqlDatabase db, const QList<QJsonObject> &customers, QString *error = nullptr);

    explicit CatalogueCopy(QObject *parent = nullptr);
    ~CatalogueCopy() override;

    // The shop's database (null: nothing is kept). Adds the tables when they are missing;
    // false (and no copy kept) when the file holds a newer version of them.
    bool setDatabase(ShopDatabase *db, QString *error = nullptr);
    bool isOpen() const { return !m_path.isEmpty(); }

    // Reads the copy on a worker thread with a connection of its own: the window keeps drawing.
    QFuture<Snapshot> load(int parts = Everything) const;
    // Saves on a worker thread. Saves run one after another; one asked for while another runs
    // waits, and a newer one replaces a waiting one (only the latest catalogue matters).
    void saveCatalogue(QList<PackedRecord> products, QList<QJsonObject> categories, QDateTime savedAt);
    void saveCustomers(QList<QJsonObject> customers);
    bool isSaving() const { return m_running; }

signals:
    // A save ended (`ok` false with the reason).
    void saved(bool ok, const QString &error);

private:
    struct Job {
        std::optional<QList<PackedRecord>> products;
        QList<QJsonObject> categories;
        QDateTime savedAt;
        QList<QJsonObject> customers;
    };
    void runNext();
    void track(QThread *thread) const;

    QString m_path;
    bool m_running = false;
    mutable QList<QPointer<QThread>> m_threads; // reads and saves still running
    std::optional<Job> m_pendingCatalogue;
    QList<QList<QJsonObject>> m_pendingCustomers;
};
