#include "ManualClock.h"

namespace vellis::testing {

struct ManualClock::Entry {
    qint64 intervalUs = 0;
    bool repeat = false;
    bool active = true;
    std::function<void()> callback;
};

class ManualClock::ManualTimer final : public Timer {
public:
    explicit ManualTimer(std::shared_ptr<Entry> entry) : _entry(std::move(entry)) {}
    ~ManualTimer() override { cancel(); }
    void cancel() override { _entry->active = false; }
    bool isActive() const override { return _entry->active; }

private:
    std::shared_ptr<Entry> _entry;
};

ManualClock::ManualClock(qint64 startMs) : _nowUs(startMs * 1000) {}
ManualClock::~ManualClock() = default;

QDateTime ManualClock::nowLocal() const {
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

std::unique_ptr<Timer> ManualClock::singleShot(int ms, std::function<void()> callback) {
    auto entry = std::make_shared<Entry>(Entry{qint64(ms) * 1000, false, true, std::move(callback)});
    schedule(entry);
    return std::make_unique<ManualTimer>(entry);
}

std::unique_ptr<Timer> ManualClock::periodic(int ms, std::function<void()> callback) {
    auto entry = std::make_shared<Entry>(Entry{qint64(ms) * 1000, true, true, std::move(callback)});
    schedule(entry);
    return std::make_unique<ManualTimer>(entry);
}

void ManualClock::schedule(const std::shared_ptr<Entry>& entry) {
    _due.emplace(_nowUs + entry->intervalUs, entry);
}

void ManualClock::advance(qint64 ms) {
    const qint64 targetUs = _nowUs + ms * 1000;
    while (!_due.empty() && _due.begin()->first <= targetUs) {
        auto [dueUs, entry] = *_due.begin();
        _due.erase(_due.begin());
        if (!entry->active) continue;
        _nowUs = dueUs;
        if (entry->repeat)
            schedule(entry);
        else
            entry->active = false;
        entry->callback();
    }
    _nowUs = targetUs;
}

int ManualClock::activeTimerCount() const {
    int count = 0;
    for (const auto& [due, entry] : _due) count += entry->active ? 1 : 0;
    return count;
}

}  // namespace vellis::testing
