#pragma once
#include <QString>
#include <QHash>
#include <QCoro/QCoroTask>

// The protected credential store (one entry per key). Values never go to preferences or logs.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<QString> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Raises when the entry may have survived (a missing entry is no failure).
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The system keychain (service "Quivo"). When no keychain service exists on this machine the
// values live in memory for the run, and one log line says so.
class KeychainCredentialStore : public CredentialStore {
public:
    QCoro::Task<QString> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    bool usingMemoryFallback() const { return m_fallback; }
private:
    void fallBack(const QString &reason);
    bool m_fallback = false;
    QHash<QString, QString> m_memory;
};

class MemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<QString> read(QString key) override { co_return m_values.value(key); }
    QCoro::Task<void> write(QString key, QString value) override { m_values.insert(key, value); co_return; }
    QCoro::Task<void> remove(QString key) override { m_values.remove(key); co_return; }
    QHash<QString, QString> m_values;
};

// The session token of one REST client. The client reads it for every request; it mirrors the
// protected store entry "token", which only this class writes.
class SessionToken {
public:
    void setStore(CredentialStore *store);
    CredentialStore *store() const { return m_store; }
    QString current() const { return m_token; }
    QCoro::Task<QString> load();
    QCoro::Task<void> save(QString token);
    QCoro::Task<void> clear();
private:
    CredentialStore *m_store = nullptr;
    QString m_token;
};
