#include "core/framework/RunDetached.h"

namespace vellis {
namespace {

QCoro::Task<> guarded(QCoro::Task<> task, EventLog* log) {
    try {
        co_await std::move(task);
    } catch (...) {
        log->error(QStringLiteral("error.uncaught"), std::current_exception());
    }
}

}  // namespace

void runDetached(QCoro::Task<> task, EventLog& log) {
    // Dropping the returned task leaves the coroutine running; it frees itself when it ends.
    guarded(std::move(task), &log);
}

}  // namespace vellis
