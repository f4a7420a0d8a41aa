#pragma once

#include "TestSupport.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace vellis::testing {

// Runs a task to completion and hands back what it threw (null when it succeeded). Awaiting
// inside a coroutine of our own keeps a failure from leaving the nested event loop running.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T>&& task) {
    std::exception_ptr failure;
    auto guarded = [](QCoro::Task<T>& inner, std::exception_ptr& out) -> QCoro::Task<> {
        try {
            co_await inner;
        } catch (...) {
            out = std::current_exception();
        }
    };
    runTask(guarded(task, failure));
    return failure;
}

// Whether the task failed with an exception of type E.
template <typename E, typename T>
bool failsWith(QCoro::Task<T>&& task) {
    const std::exception_ptr failure = failureOf(std::move(task));
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vellis::testing
