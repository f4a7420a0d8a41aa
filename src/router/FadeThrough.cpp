#include "router/FadeThrough.h"

#include <QPointF>

#include <algorithm>

namespace vellis {
namespace {

QEasingCurve cubic(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

}  // namespace

QEasingCurve FadeThrough::opacityCurve() {
    return cubic(0.0, 0.0, 0.58, 1.0);
}
QEasingCurve FadeThrough::scaleCurve() {
    return cubic(0.215, 0.61, 0.355, 1.0);
}

double FadeThrough::opacityAt(double progress) {
    static const QEasingCurve curve = opacityCurve();
    return std::clamp(curve.valueForProgress(std::clamp(progress, 0.0, 1.0)), 0.0, 1.0);
}

double FadeThrough::scaleAt(double progress) {
    static const QEasingCurve curve = scaleCurve();
    const double eased = curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
    return startScale + (1.0 - startScale) * eased;
}

}  // namespace vellis
