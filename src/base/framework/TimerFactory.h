#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vellis {

// A running timer; destroying it cancels it.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Everything that waits takes a TimerFactory, so tests can run long waits instantly.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> singleShot(int ms, std::function<void()> callback) = 0;
    virtual std::unique_ptr<Timer> periodic(int ms, std::function<void()> callback) = 0;
};

// Timers on the Qt event loop of the calling thread.
class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> singleShot(int ms, std::function<void()> callback) override;
    std::unique_ptr<Timer> periodic(int ms, std::function<void()> callback) override;

    static QtTimerFactory& instance();
};

// Completes after `ms` of the factory's time.
QCoro::Task<> sleepFor(TimerFactory& timers, int ms);

}  // namespace vellis
