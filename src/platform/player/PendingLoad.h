#pragma once

#include <QString>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace vellis {

// One load of a platform player, from its start until it settles: loaded, failed or replaced.
struct PendingLoad {
    QUrl source;
    bool settled = false;
    bool interrupted = false;
    std::optional<QString> error;
    std::coroutine_handle<> waiter;

    // Settles once; later calls change nothing. The waiting coroutine resumes from the event
    // loop, never from inside the player's own signal.
    static void settle(const std::shared_ptr<PendingLoad>& load, bool interrupted,
                       std::optional<QString> error = std::nullopt) {
        if (!load || load->settled) return;
        load->settled = true;
        load->interrupted = interrupted;
        load->error = std::move(error);
        if (!load->waiter) return;
        QTimer::singleShot(0, [load] {
            if (const std::coroutine_handle<> waiter = std::exchange(load->waiter, {})) waiter.resume();
        });
    }
};

// co_await LoadSettled(load) resumes once the load has settled. A coroutine destroyed while
// waiting is forgotten rather than resumed.
class LoadSettled {
public:
    explicit LoadSettled(std::shared_ptr<PendingLoad> load) : _load(std::move(load)) {}
    LoadSettled(const LoadSettled&) = delete;
    LoadSettled& operator=(const LoadSettled&) = delete;
    ~LoadSettled() {
        if (_handle && _load->waiter == _handle) _load->waiter = {};
    }

    bool await_ready() const { return _load->settled; }
    void await_suspend(std::coroutine_handle<> handle) {
        _handle = handle;
        _load->waiter = handle;
    }
    void await_resume() const {}

private:
    std::shared_ptr<PendingLoad> _load;
    std::coroutine_handle<> _handle;
};

}  // namespace vellis
