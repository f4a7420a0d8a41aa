#pragma once

#include <QEasingCurve>

namespace vellis {

// The standard animation: one duration and one curve.
struct VellisMotion {
    int durationMs = 260;
    // Cubic Bézier through (0.2, 0.7) and (0.2, 1.0).
    double x1 = 0.2;
    double y1 = 0.7;
    double x2 = 0.2;
    double y2 = 1.0;

    static const VellisMotion& standard() {
        static const VellisMotion motion;
        return motion;
    }

    QEasingCurve curve() const;

    VellisMotion lerp(const VellisMotion&, double) const { return *this; }

    bool operator==(const VellisMotion& other) const = default;
};

}  // namespace vellis
