#pragma once

#include <QColor>
#include <QList>

#include <array>

class QPainter;

namespace vellis {

// What one frame of the breathing orb depends on.
struct OrbInputs {
    double wave = 0;                  // the slow breath, 0..1 through ease-in-out
    double mix = 0;                   // 0 idle .. 1 following the microphone
    double level = 0;                 // the smoothed current level
    std::array<double, 3> delayed{};  // the smoothed levels of 220, 440 and 660 ms earlier
    double size = 111;
    bool operator==(const OrbInputs&) const = default;
};

struct OrbRing {
    int index = 0;  // 0 innermost
    double radius = 0;
    double opacity = 0;
    double strokeWidth = 0;
    bool operator==(const OrbRing&) const = default;
};

// Everything the orb draws, around the centre of its square.
struct OrbGeometry {
    double side = 0;  // the square the orb is drawn in: size x 228 / 128
    double coreRadius = 0;
    double glowRadius = 0;
    double glowOpacity = 0;
    double glowSigma = 0;  // the glow's blur
    QList<OrbRing> rings;  // the visible ones, inside out; a ring under 0.005 opacity is left out
};

OrbGeometry orbGeometry(const OrbInputs& inputs);

// Glow, rings inside out, then the core, centred in a square of geometry.side at the painter's origin.
void paintOrb(QPainter& painter, const OrbGeometry& geometry, const QColor& accent, const QColor& surface);

}  // namespace vellis
