#pragma once

#include <coroutine>
#include <utility>
#include <vector>

namespace vellis {

// A point that coroutines can wait on until someone fires it. Waiters resume inside fire(), in the
// order they started waiting; waiting after a fire waits for the next one.
class AsyncEvent {
public:
    struct Awaiter {
        AsyncEvent* event;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { event->_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    Awaiter wait() { return Awaiter{this}; }
    bool hasWaiters() const { return !_waiters.empty(); }

    // Resumed waiters may destroy this event, so nothing of it is touched after the hand-over.
    void fire() {
        auto waiters = std::exchange(_waiters, {});
        for (auto waiter : waiters) waiter.resume();
    }

private:
    std::vector<std::coroutine_handle<>> _waiters;
};

}  // namespace vellis
