#include "features/capture/CaptureLevels.h"

#include <algorithm>
#include <cmath>

namespace vellis {
namespace {

constexpr double kOpenRms = 260.0;
constexpr double kCloseRms = 145.0;
constexpr long long kHoldMs = 260;
constexpr double kRisingFactor = 0.5;
constexpr double kFallingFactor = 0.9;

}  // namespace

double CaptureLevels::normalisedLevel(double rms) {
    if (rms <= 0.0) return 0.0;
    const double dbfs = 20.0 * std::log10(rms / 32768.0);
    return std::clamp((dbfs + 50.0) / 44.0, 0.0, 1.0);
}

void CaptureLevels::add(double rms) {
    const long long frameTimeMs = static_cast<long long>(_count) * frameMs;
    if (rms >= kOpenRms) {
        _gateOpen = true;
        _holdUntilMs = frameTimeMs + kHoldMs;
    } else if (rms < kCloseRms && _holdUntilMs < frameTimeMs) {
        _gateOpen = false;
    }
    const double target = _gateOpen ? normalisedLevel(rms) : 0.0;
    const double factor = target > _smoothed ? kRisingFactor : kFallingFactor;
    _smoothed = _smoothed * factor + target * (1.0 - factor);
    _history[_count % capacity] = static_cast<float>(_smoothed);
    ++_count;
}

void CaptureLevels::reset() {
    _gateOpen = false;
    _holdUntilMs = 0;
    if (_count != 0 || _smoothed != 0.0) {
        _history.fill(0.0f);
        _count = 0;
        _smoothed = 0.0;
    }
}

double CaptureLevels::levelAgo(int ms) const {
    const long long framesAgo = std::llround(double(ms) / frameMs);
    const long long index = _count - (framesAgo + 1);
    // A negative delay would read a slot not yet written in this round.
    if (framesAgo < 0 || index < 0 || framesAgo + 1 > capacity) return 0.0;
    return _history[index % capacity];
}

double CaptureLevels::operator[](int i) const {
    if (i < 0 || i >= capacity) return 0.0;
    if (_count > capacity) return _history[(i + _count % capacity) % capacity];
    return _history[i % capacity];
}

}  // namespace vellis
