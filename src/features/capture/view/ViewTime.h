#pragma once

#include "base/framework/Clock.h"
#include "base/framework/TimerFactory.h"

#include <functional>
#include <memory>

namespace vellis {

// Where the capture view's animations read the time and get their frames from; tests pass a
// manual clock for both and step the animations by hand.
struct ViewTime {
    const Clock* clock = &SystemClock::instance();
    TimerFactory* timers = &QtTimerFactory::instance();
};

// Measures running time in milliseconds; stopping freezes the reading, starting again goes on
// from it.
class Stopwatch {
public:
    explicit Stopwatch(const Clock& clock) : _clock(&clock) {}

    void start();
    void stop();
    bool isRunning() const { return _runningSinceMs >= 0; }
    qint64 elapsedMs() const;

private:
    const Clock* _clock;
    qint64 _frozenMs = 0;
    qint64 _runningSinceMs = -1;
};

// Calls back once per display frame while running.
class FrameTicker {
public:
    static constexpr int frameMs = 16;

    FrameTicker(TimerFactory& timers, std::function<void()> onFrame)
        : _timers(&timers), _onFrame(std::move(onFrame)) {}

    void start();
    void stop() { _timer.reset(); }
    bool isRunning() const { return _timer != nullptr; }

private:
    TimerFactory* _timers;
    std::function<void()> _onFrame;
    std::unique_ptr<Timer> _timer;
};

}  // namespace vellis
