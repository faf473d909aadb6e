#pragma once
#include "services/ApiService.h"
#include "services/CredentialStore.h"
#include "services/KeyValueStore.h"
#include "FakeHttpServer.h"
#include "platform/Platform.h"
#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace detail {
template<typename T>
QCoro::Task<std::optional<T>> keepFailure(QCoro::Task<T> task, std::exception_ptr *error)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> keepFailure(QCoro::Task<void> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
}

// Runs a task to completion in a local event loop (tests only) and rethrows its failure.
// QCoro 0.8's waitFor never returns when the awaited task fails, so the failure is kept
// inside a coroutine and rethrown here.
template<typename T>
T await(QCoro::Task<T> &&task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::keepFailure(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result = QCoro::waitFor(detail::keepFailure(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// The failure a task ends with, as (type name, text form); {"", ""} when it succeeded.
struct Failure {
    QString type;
    QString text;
    bool ok() const { return type.isEmpty(); }
};
Failure failureOf(std::function<void()> body);

// Top-level member names of a JSON object text, in the order they were written.
QStringList topLevelKeys(const QByteArray &json);

// A port on this machine that nothing listens on.
quint16 closedPort();

// The documents folder of a test's choosing.
struct FixedFolders : Folders {
    QString path;
    explicit FixedFolders(QString folder = {}) : path(std::move(folder)) {}
    QString downloads() const override { return path; }
    QString documents() const override { return path; }
};

// A REST client of the test's own, pointed at a fake server, with a fresh token store.
struct ApiFixture {
    FakeHttpServer server;
    MemoryStore prefs;
    MemoryCredentialStore credentials;
    ApiService client;
    ApiFixture();
    void signIn(const QString &token = QStringLiteral("tok-123"));
};
