#pragma once

#include <array>

namespace vellis {

// The input level meter: the smoothed level (0 to 1) of each 32 ms frame, the last 96 of them
// (about three seconds) kept in a ring. A gate keeps quiet noise off the meter: a frame of
// root-mean-square 260 or more opens it for at least 260 ms of frame time; once that hold has
// passed, a frame below 145 closes it, and frames in between leave it as it is. The level rises
// quickly and falls slowly.
class CaptureLevels {
public:
    static constexpr int capacity = 96;
    static constexpr int frameMs = 32;

    // The root-mean-square of the next frame's 16-bit samples.
    void add(double rms);
    void reset();
    // The level `ms` ago: 0 for the newest frame's, 0 for anything older than the ring holds.
    double levelAgo(int ms) const;
    // The i-th oldest level the ring holds.
    double operator[](int i) const;

    int count() const { return _count; }
    double smoothed() const { return _smoothed; }
    bool isGateOpen() const { return _gateOpen; }

    // -50 dBFS and below read 0, -6 dBFS and above 1.
    static double normalisedLevel(double rms);

private:
    std::array<float, capacity> _history{};
    int _count = 0;
    double _smoothed = 0.0;
    bool _gateOpen = false;
    long long _holdUntilMs = 0;
};

}  // namespace vellis
