#pragma once

#include "base/framework/Clock.h"
#include "base/framework/TimerFactory.h"

#include <functional>
#include <map>
#include <memory>

namespace vellis::testing {

// A clock and timer factory that only move when the test says so. Timers fire in due order
// while advance() walks the time forward, so a 30-minute wait runs in microseconds.
class ManualClock final : public Clock, public TimerFactory {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);
    ~ManualClock() override;

    qint64 nowMs() const override { return _nowUs / 1000; }
    qint64 nowUs() const override { return _nowUs; }
    QDateTime nowLocal() const override;

    std::unique_ptr<Timer> singleShot(int ms, std::function<void()> callback) override;
    std::unique_ptr<Timer> periodic(int ms, std::function<void()> callback) override;

    void setNowMs(qint64 ms) { _nowUs = ms * 1000; }
    void setNowUs(qint64 us) { _nowUs = us; }
    // Moves time forward, firing every timer that falls due on the way.
    void advance(qint64 ms);
    int activeTimerCount() const;

private:
    struct Entry;
    class ManualTimer;
    void schedule(const std::shared_ptr<Entry>& entry);

    qint64 _nowUs;
    std::multimap<qint64, std::shared_ptr<Entry>> _due;  // keyed by due time in µs
};

}  // namespace vellis::testing
