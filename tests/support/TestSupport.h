#pragma once
#include "services/ApiService.h"
#include "services/CredentialStore.h"
#include "services/KeyValueStore.h"
#include "FakeHttpServer.h"
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>

// Runs a task to completion in a local event loop (tests only) and returns its failure text,
// or an empty string when it succeeded.
template<typename T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

// The failure a task ends with, as (type name, text form); {"", ""} when it succeeded.
struct Failure {
    QString type;
    QString text;
    bool ok() const { return type.isEmpty(); }
};
Failure failureOf(std::function<void()> body);

// Points the process-wide REST client at a fake server with a fresh token store.
struct ApiFixture {
    FakeHttpServer server;
    MemoryStore prefs;
    MemoryCredentialStore credentials;
    ApiFixture();
    ~ApiFixture();
    void signIn(const QString &token = QStringLiteral("tok-123"));
};
