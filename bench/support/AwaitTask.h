#pragma once

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace vellis::bench {

// Runs a task to completion on a nested event loop, for benchmark bodies that are not coroutines.
template <class T>
T await(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<T> result;
    auto runner = [&](QCoro::Task<T> inner) -> QCoro::Task<> {
        result.emplace(co_await inner);
        loop.quit();
    };
    auto running = runner(std::move(task));
    if (!result) loop.exec();
    return std::move(*result);
}

}  // namespace vellis::bench
