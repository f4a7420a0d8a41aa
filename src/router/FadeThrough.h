#pragma once

#include <QEasingCurve>

namespace vellis {

// The one page transition of the program: the entering page fades in and grows from 0.985 to
// full size about its centre; going back runs the same values in reverse. The page below is not
// animated.
struct FadeThrough {
    static constexpr int forwardMs = 320;
    static constexpr int reverseMs = 260;
    static constexpr double startScale = 0.985;

    // `progress` is the route's own animation value, 0 (absent) to 1 (fully in).
    static double opacityAt(double progress);
    static double scaleAt(double progress);

    static QEasingCurve opacityCurve();  // standard ease-out (0.0, 0.0, 0.58, 1.0)
    static QEasingCurve scaleCurve();    // ease-out cubic (0.215, 0.61, 0.355, 1.0)
};

}  // namespace vellis
