#include "base/framework/TimerFactory.h"

#include <QTimer>

#include <coroutine>
#include <utility>

namespace vellis {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer(int ms, bool repeat, std::function<void()> callback) : _timer(new QTimer) {
        _timer->setSingleShot(!repeat);
        _timer->setInterval(ms);
        QObject::connect(_timer, &QTimer::timeout, [cb = std::move(callback)] { cb(); });
        _timer->start();
    }
    // The owner may drop the timer from inside its own callback, so the QTimer goes later.
    ~QtTimer() override {
        _timer->stop();
        _timer->deleteLater();
    }
    void cancel() override { _timer->stop(); }
    bool isActive() const override { return _timer->isActive(); }

private:
    QTimer* _timer;
};

// What a started timer and the coroutine waiting for it share; the timer may fire before the wait
// begins.
struct Wakeup {
    std::coroutine_handle<> waiting;
    bool fired = false;
};

struct WakeupAwaiter {
    std::shared_ptr<Wakeup> wakeup;

    bool await_ready() const noexcept { return wakeup->fired; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { wakeup->waiting = handle; }
    void await_resume() const noexcept {}
};

// Owns the timer, so that dropping the wait cancels it.
QCoro::Task<> waitForTimer([[maybe_unused]] std::unique_ptr<Timer> timer, std::shared_ptr<Wakeup> wakeup) {
    co_await WakeupAwaiter{std::move(wakeup)};
}

}  // namespace

std::unique_ptr<Timer> QtTimerFactory::singleShot(int ms, std::function<void()> callback) {
    return std::make_unique<QtTimer>(ms, false, std::move(callback));
}

std::unique_ptr<Timer> QtTimerFactory::periodic(int ms, std::function<void()> callback) {
    return std::make_unique<QtTimer>(ms, true, std::move(callback));
}

QtTimerFactory& QtTimerFactory::instance() {
    static QtTimerFactory factory;
    return factory;
}

QCoro::Task<> sleepFor(TimerFactory& timers, int ms) {
    // Only starting the timer needs the factory; the waiting coroutine owns what it uses.
    auto wakeup = std::make_shared<Wakeup>();
    auto timer = timers.singleShot(ms, [wakeup] {
        wakeup->fired = true;
        if (const auto waiting = std::exchange(wakeup->waiting, {})) waiting.resume();
    });
    return waitForTimer(std::move(timer), std::move(wakeup));
}

}  // namespace vellis
