#include "services/CredentialStore.h"
#include <QDebug>
#include <QCoroSignal>
#include <qt6keychain/keychain.h>
#include <memory>

namespace {
const QString kService = QStringLiteral("Quivo");

bool isMissingBackend(QKeychain::Error e)
{
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::OtherError
        || e == QKeychain::AccessDenied;
}
}

void KeychainCredentialStore::fallBack(const QString &reason)
{
    if (m_fallback)
        return;
    m_fallback = true;
    qDebug().noquote() << "No keychain service available (" + reason + "); the session token is kept in memory for this run";
}

QCoro::Task<QString> KeychainCredentialStore::read(QString key)
{
    if (m_fallback)
        co_return m_memory.value(key);
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(kService);
    job->setAutoDelete(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    if (job->error() != QKeychain::EntryNotFound && isMissingBackend(job->error())) {
        fallBack(job->errorString());
        co_return m_memory.value(key);
    }
    co_return QString();
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString value)
{
    if (!m_fallback) {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(kService);
        job->setAutoDelete(false);
        job->setKey(key);
        job->setTextData(value);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError)
            co_return;
        fallBack(job->errorString());
    }
    m_memory.insert(key, value);
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key)
{
    m_memory.remove(key);
    if (m_fallback)
        co_return;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(kService);
    job->setAutoDelete(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        co_return;
    if (error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented) {
        fallBack(job->errorString()); // no keychain: nothing of ours can be in it
        co_return;
    }
    // The entry may still be there (access denied, locked keychain): the caller must know.
    throw std::runtime_error(job->errorString().toStdString());
}

namespace {
const QString kTokenKey = QStringLiteral("token");
}

void SessionToken::setStore(CredentialStore *store)
{
    m_store = store;
    m_token.clear();
}

QCoro::Task<QString> SessionToken::load()
{
    if (m_store)
        m_token = co_await m_store->read(kTokenKey);
    const QString current = m_token;
    co_return current;
}

QCoro::Task<void> SessionToken::save(QString token)
{
    m_token = token;
    if (m_store)
        co_await m_store->write(kTokenKey, token);
}

QCoro::Task<void> SessionToken::clear()
{
    m_token.clear();
    if (m_store)
        co_await m_store->remove(kTokenKey);
}
