#include "features/capture/view/ViewTime.h"

namespace vellis {

void Stopwatch::start() {
    if (!isRunning()) _runningSinceMs = _clock->nowMs();
}

void Stopwatch::stop() {
    if (!isRunning()) return;
    _frozenMs = elapsedMs();
    _runningSinceMs = -1;
}

qint64 Stopwatch::elapsedMs() const {
    if (!isRunning()) return _frozenMs;
    return _frozenMs + qMax<qint64>(0, _clock->nowMs() - _runningSinceMs);
}

void FrameTicker::start() {
    if (!isRunning()) _timer = _timers->periodic(frameMs, _onFrame);
}

}  // namespace vellis
