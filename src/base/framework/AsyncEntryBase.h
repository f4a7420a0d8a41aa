#pragma once

#include "base/framework/StateNotifier.h"
#include "base/framework/VellisError.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>
#include <vector>

namespace vellis {

// future() of an entry that was disposed before it settled.
VELLIS_DECLARE_ERROR(AsyncEntryDisposed, VellisError);

class AsyncEntryBase;

// What an entry shares with its running load and the coroutines waiting on it. It outlives the
// entry, so a load or a waiter that resumes after the entry is gone finds out here instead of
// touching freed memory.
struct AsyncLink {
    AsyncEntryBase* entry = nullptr;  // null once the entry is destroyed
    bool disposed = false;
    std::vector<std::coroutine_handle<>> waiters;

    // Resumes every waiter from the event loop, never inside the call that settled or disposed
    // the entry, so no waiter runs while its entry is half-changed.
    static void wakeLater(const std::shared_ptr<AsyncLink>& link);
};

// Suspends until the entry next settles or is disposed.
struct AsyncWait {
    std::shared_ptr<AsyncLink> link;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) { link->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
};

// The untyped half of AsyncEntry<T>: it owns the running load and ends it on dispose(). moc
// needs a class that is not a template; the container disposes entries through it.
class AsyncEntryBase : public StateNotifier {
    Q_OBJECT

public:
    explicit AsyncEntryBase(QObject* parent = nullptr);
    ~AsyncEntryBase() override;  // disposes

    // Ends the load: its result is dropped, and waiters still waiting get AsyncEntryDisposed.
    // The state stays as it is. Idempotent.
    void dispose();
    bool isDisposed() const { return _link->disposed; }

protected:
    std::shared_ptr<AsyncLink> _link = std::make_shared<AsyncLink>();
    // The coroutine that runs the load and settles the entry. Dropping it on destruction leaves
    // the frame to free itself when the step it waits on returns; the link keeps that step away
    // from this object.
    QCoro::Task<> _load;
};

}  // namespace vellis
