#pragma once

#include <QtGlobal>

#include <chrono>

namespace vellis {

class TimerFactory;

// How long a call to the account service may move no bytes before it counts as a network failure
// (status 0). The service answers within seconds; a connection silent this long is gone.
inline constexpr std::chrono::seconds kServiceStallLimit{60};

// Limits a caller may set on one SyncApi. Nothing here retries or bounds time unless asked.
struct SyncApiOptions {
    // A request that moves no bytes for this long fails with status 0. Zero sets no limit.
    std::chrono::milliseconds transferTimeout{0};
    // The timers that measure transferTimeout; the event loop's when none is given.
    TimerFactory* timers = nullptr;
    // The longest answer read whole (JSON answers and error bodies); a longer one fails the call
    // with a format error instead of filling memory. The audio download streams and has no limit.
    qint64 maxAnswerBytes = qint64(256) * 1024 * 1024;
};

}  // namespace vellis
