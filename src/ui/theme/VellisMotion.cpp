#include "ui/theme/VellisMotion.h"

#include <QPointF>

namespace vellis {

QEasingCurve VellisMotion::curve() const {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

}  // namespace vellis
