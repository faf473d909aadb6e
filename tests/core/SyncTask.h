#pragma once
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to completion in a local event loop and rethrows its failure here.
// (QCoro::waitFor alone never returns when the task fails.)
template<typename T>
T sync(QCoro::Task<T> &&task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr *err) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                *err = std::current_exception();
            }
        }(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result =
            QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr *err) -> QCoro::Task<std::optional<T>> {
                std::optional<T> value;
                try {
                    value = co_await std::move(t);
                } catch (...) {
                    *err = std::current_exception();
                }
                co_return value;
            }(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}
