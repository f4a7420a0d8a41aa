#pragma once

#include <QObject>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vellis {

// The one thread the database connection lives on. Jobs run there one at a time, in the order
// they were handed in, so two repository operations never interleave. The awaiting coroutine is
// resumed on the thread that created the worker, and a job's exception is rethrown there.
class DbWorker {
public:
    DbWorker();
    ~DbWorker();  // waits for queued jobs

    DbWorker(const DbWorker&) = delete;
    DbWorker& operator=(const DbWorker&) = delete;

    template <class F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        auto outcome = std::make_shared<Outcome<R>>();
        // A named awaiter: g++ 12 destroys some temporaries of a co_await expression twice.
        JobAwaiter awaiter{this, [job = std::move(job), outcome]() mutable {
                               try {
                                   if constexpr (std::is_void_v<R>) {
                                       job();
                                       outcome->value.emplace();
                                   } else {
                                       outcome->value.emplace(job());
                                   }
                               } catch (...) {
                                   outcome->error = std::current_exception();
                               }
                           }};
        co_await awaiter;
        if (outcome->error) std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<R>) co_return std::move(*outcome->value);
    }

    // Runs a job on the worker thread and blocks until it is done (open and close paths).
    template <class F>
    auto runBlocking(F job) -> std::invoke_result_t<F> {
        // Shared with the worker: the result can be ready while the worker is still leaving the call.
        auto packaged = std::make_shared<std::packaged_task<std::invoke_result_t<F>()>>(std::move(job));
        auto result = packaged->get_future();
        _pool.start([packaged] { (*packaged)(); });
        return result.get();
    }

    // Blocks until every job handed in so far has finished.
    void drain();

private:
    template <class R>
    struct Outcome {
        std::optional<std::conditional_t<std::is_void_v<R>, std::monostate, R>> value;
        std::exception_ptr error;
    };

    struct JobAwaiter {
        DbWorker* worker;
        std::function<void()> job;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { worker->submit(std::move(job), handle); }
        void await_resume() const noexcept {}
    };

    void submit(std::function<void()> job, std::coroutine_handle<> resume);

    QThreadPool _pool;
    QObject _home;  // lives on the creating thread; resumptions are queued to it
};

}  // namespace vellis
