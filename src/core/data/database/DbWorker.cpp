#include "core/data/database/DbWorker.h"

#include <QMetaObject>

namespace vellis {

DbWorker::DbWorker() {
    // One thread that never expires: the connection always sees the same thread.
    _pool.setMaxThreadCount(1);
    _pool.setExpiryTimeout(-1);
}

DbWorker::~DbWorker() {
    drain();
}

void DbWorker::drain() {
    _pool.waitForDone();
}

void DbWorker::submit(std::function<void()> job, std::coroutine_handle<> resume) {
    _pool.start([this, job = std::move(job), resume] {
        job();
        QMetaObject::invokeMethod(
            &_home, [resume] { resume.resume(); }, Qt::QueuedConnection);
    });
}

}  // namespace vellis
