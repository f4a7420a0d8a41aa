#pragma once

#include <QtGlobal>

#include <array>

namespace vellis {

class CaptureLevels;

// The orb's smoothed levels: the current one and those of 220, 440 and 660 ms earlier, eased
// towards the meter with a 90 ms time constant whatever the frame rate. A stalled frame clock
// advances the smoothing by at most 100 ms.
class OrbLevels {
public:
    static constexpr double timeConstantMs = 90;
    static constexpr qint64 maxStepMs = 100;
    static constexpr std::array<int, 3> delaysMs{220, 440, 660};

    // One frame at `nowMs` of the orb's own clock.
    void step(qint64 nowMs, const CaptureLevels& levels);

    double level() const { return _level; }
    const std::array<double, 3>& delayed() const { return _delayed; }

private:
    double _level = 0;
    std::array<double, 3> _delayed{};
    qint64 _lastTickMs = 0;
};

}  // namespace vellis
