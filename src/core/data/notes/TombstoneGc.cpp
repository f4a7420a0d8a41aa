#include "core/data/notes/TombstoneGc.h"

#include <exception>

namespace vellis {

namespace {

constexpr qint64 kOneDayMs = 86'400'000;

}  // namespace

QCoro::Task<int> maybeVacuumTombstones(SyncHousekeeping& housekeeping, PreferencesStore& preferences,
                                       const Clock& clock, std::optional<QDateTime> pushedThrough) {
    const qint64 lastRun = preferences.readValue<qint64>(kTombstoneVacuumAtKey, 0);
    if (clock.nowMs() - lastRun < kOneDayMs) co_return 0;

    int removed = 0;
    try {
        // A named task: g++ 12 can destroy the temporaries of a co_await expression twice.
        auto vacuum = housekeeping.vacuumTombstones(pushedThrough);
        removed = co_await vacuum;
    } catch (const std::exception&) {
        co_return 0;  // the gate stays open for the next call
    }
    preferences.writeValue<qint64>(kTombstoneVacuumAtKey, clock.nowMs());
    co_return removed;
}

}  // namespace vellis
