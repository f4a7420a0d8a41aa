#include "base/framework/TimerFactory.h"

#include <QTimer>

#include <coroutine>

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

// Awaitable that resumes the coroutine from the factory's timer callback.
struct SleepAwaiter {
    TimerFactory& timers;
    int ms;
    std::unique_ptr<Timer> timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        timer = timers.singleShot(ms, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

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
    co_await SleepAwaiter{timers, ms, nullptr};
}

}  // namespace vellis
