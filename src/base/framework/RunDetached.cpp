#include "base/framework/RunDetached.h"

#include <atomic>

namespace vellis {
namespace {

std::atomic<int> running{0};

// Counts a detached task from its start to its end, however it ends.
struct Running {
    Running() { ++running; }
    ~Running() { --running; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

QCoro::Task<> guarded(QCoro::Task<> task, EventLog* log) {
    const Running counted;
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        log->error(QStringLiteral("error.uncaught"), error);
    } catch (...) {  // the detached-task runner: nothing a detached task throws may leave it
        log->errorOfUnknownType(QStringLiteral("error.uncaught"));
    }
}

}  // namespace

void runDetached(QCoro::Task<> task, EventLog& log) {
    // Dropping the returned task leaves the coroutine running; it frees itself when it ends.
    guarded(std::move(task), &log);
}

int detachedTasksRunning() {
    return running.load();
}

}  // namespace vellis
