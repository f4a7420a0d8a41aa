#pragma once

#include "platform/llm/LlmRuntime.h"

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace vellis {

// The one thread that loads models and generates. llama.cpp computes on a team of OpenMP threads
// that belongs to the calling thread and keeps spinning for a while after each call: on changing
// pool threads, a new team would start while the last one still spins. Generations run one at a
// time anyway.
QThreadPool& llmComputeThread();

namespace llmjob {

template <typename Result>
struct Outcome {
    std::optional<Result> value;
    QString failure;
};

template <typename Result>
QCoro::Task<Result> settle(QFuture<Outcome<Result>> running) {
    Outcome<Result> outcome = co_await running;
    if (!outcome.value) throw LlmRuntimeError(outcome.failure);
    co_return std::move(*outcome.value);
}

}  // namespace llmjob

// Runs a blocking runtime job on the given pool and completes on the calling thread with its
// result. A failure of the job reaches the caller as LlmRuntimeError with the job's message, so
// nothing but the runtime's own error type leaves the runtime. The pool is only needed to start
// the job, so the waiting part holds nothing but the job's future.
template <typename Job>
QCoro::Task<std::invoke_result_t<Job>> runLlmJob(Job job,
                                                 QThreadPool& pool = *QThreadPool::globalInstance()) {
    using Result = std::invoke_result_t<Job>;
    static_assert(!std::is_void_v<Result>, "a runtime job returns a value");
    return llmjob::settle<Result>(QtConcurrent::run(&pool, [job = std::move(job)]() mutable {
        llmjob::Outcome<Result> outcome;
        try {
            outcome.value.emplace(job());
        } catch (const std::exception& error) {
            outcome.failure = QString::fromUtf8(error.what());
        } catch (...) {  // carries any failure of the job, as its message, to the waiting thread
            outcome.failure = QStringLiteral("The language-model runtime failed.");
        }
        return outcome;
    }));
}

}  // namespace vellis
