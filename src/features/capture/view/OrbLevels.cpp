/*
 * Eases the current and three delayed levels towards the meter, one exponential step per frame.
 */
#include "features/capture/view/OrbLevels.h"

#include "features/capture/CaptureLevels.h"

#include <algorithm>
#include <cmath>

namespace vellis {

void OrbLevels::step(qint64 nowMs, const CaptureLevels& levels) {
    const qint64 dt = std::clamp<qint64>(nowMs - _lastTickMs, 0, maxStepMs);
    _lastTickMs = nowMs;
    if (dt == 0) return;
    // A 90 ms step covers about 63 % of the gap, and two of 45 ms cover the same.
    const double k = 1 - std::exp(-double(dt) / timeConstantMs);
    _level += (levels.levelAgo(0) - _level) * k;
    for (size_t i = 0; i < _delayed.size(); ++i)
        _delayed[i] += (levels.levelAgo(delaysMs[i]) - _delayed[i]) * k;
}

}  // namespace vellis
