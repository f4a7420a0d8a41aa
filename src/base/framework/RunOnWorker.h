#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <type_traits>
#include <utility>

namespace vellis {

// Runs job on the worker pool and completes on the calling thread with its result. The pool
// wraps every exception that is not a QException; the job's own exception is passed on instead,
// so callers catch the error types they expect.
// The pool is the global one unless given.
template <typename Job>
QCoro::Task<std::invoke_result_t<Job>> runOnWorker(Job job, QThreadPool* pool = nullptr) {
    QFuture<std::invoke_result_t<Job>> running =
        QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), std::move(job));
    std::exception_ptr failure;
    try {
        co_return co_await running;
    } catch (const QUnhandledException& wrapped) {
        failure = wrapped.exception() ? wrapped.exception() : std::current_exception();
    }
    std::rethrow_exception(failure);
}

}  // namespace vellis
