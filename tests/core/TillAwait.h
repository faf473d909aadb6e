#pragma once
#include "TestSupport.h"
#include <exception>
#include <optional>

// QCoro 0.8's waitFor never returns when the awaited task fails after its first suspension;
// these run the task inside a coroutine that keeps the failure and rethrow it afterwards.
namespace till {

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

template<typename T>
T run(QCoro::Task<T> &&task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(keepFailure(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result = QCoro::waitFor(keepFailure(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
        return *result;
    }
}

} // namespace till
