#pragma once

#include "TestSupport.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace vellis::testing {

// Runs a task to completion and rethrows its failure here. QCoro's waitFor() never returns when
// the task throws, so tests that expect a failure go through this.
template <typename T>
T runTaskRethrowing(QCoro::Task<T>&& task) {
    auto captured = [](QCoro::Task<T> inner) -> QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> {
        try {
            co_return std::make_pair(std::optional<T>(co_await std::move(inner)), std::exception_ptr());
        } catch (...) {
            co_return std::make_pair(std::optional<T>(), std::current_exception());
        }
    };
    auto [value, failure] = runTask(captured(std::move(task)));
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
}

inline void runTaskRethrowing(QCoro::Task<>&& task) {
    struct Outcome {
        std::exception_ptr failure;
    };
    auto captured = [](QCoro::Task<> inner) -> QCoro::Task<Outcome> {
        try {
            co_await std::move(inner);
        } catch (...) {
            co_return Outcome{std::current_exception()};
        }
        co_return Outcome{};
    };
    if (const Outcome outcome = runTask(captured(std::move(task))); outcome.failure) {
        std::rethrow_exception(outcome.failure);
    }
}

}  // namespace vellis::testing
