#pragma once

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace vellis::bench {

// Runs a task to completion on a nested event loop, for benchmark bodies that are not coroutines.
// A task that fails ends the loop too and its exception is thrown here: a failure kept inside the
// runner would leave the loop waiting for ever.
template <class T>
T await(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::optional<T> result;
    std::exception_ptr failure;
    auto runner = [&](QCoro::Task<T> inner) -> QCoro::Task<> {
        try {
            result.emplace(co_await inner);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner(std::move(task));
    if (!done) loop.exec();
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

}  // namespace vellis::bench
