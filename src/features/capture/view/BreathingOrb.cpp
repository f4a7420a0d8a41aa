#include "features/capture/view/BreathingOrb.h"

#include "ui/theme/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vellis {

namespace {

// Ease-in-out as a cubic Bézier through (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

BreathingOrb::BreathingOrb(double size, const CaptureLevels& levels, bool active, ViewTime time,
                           QWidget* parent)
    : QWidget(parent),
      _size(size),
      _levels(&levels),
      _active(active),
      _clock(*time.clock),
      _ticker(*time.timers, [this] { onFrame(); }),
      _easeInOut(easeInOut()),
      _mixFrom(active ? 1 : 0) {
    const int side = int(std::ceil(size * reachPerSize));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    _clock.start();
}

double BreathingOrb::squareSide() const {
    return orbGeometry(OrbInputs{0, 0, 0, {}, _size}).side;
}

double BreathingOrb::mixProgress() const {
    const double moved = double(_clock.elapsedMs() - _mixStartMs) / mixMs;
    return _active ? std::min(1.0, _mixFrom + moved) : std::max(0.0, _mixFrom - moved);
}

void BreathingOrb::setActive(bool active) {
    if (active == _active) return;
    // The blend turns round from wherever it is.
    _mixFrom = mixProgress();
    _mixStartMs = _clock.elapsedMs();
    _active = active;
}

OrbInputs BreathingOrb::inputs() const {
    const qint64 now = _clock.elapsedMs();
    const double phase = double(now % (2 * breathMs)) / breathMs;
    const double there = phase <= 1 ? phase : 2 - phase;
    OrbInputs in;
    in.wave = _easeInOut.valueForProgress(there);
    in.mix = _easeInOut.valueForProgress(mixProgress());
    in.level = _smoothed.level();
    in.delayed = _smoothed.delayed();
    in.size = _size;
    return in;
}

void BreathingOrb::onFrame() {
    _smoothed.step(_clock.elapsedMs(), *_levels);
    // A frame that would draw the same orb asks for no paint.
    if (_painted && *_painted == inputs() && _paintedAccent == Theme::of(this).colors.accent) return;
    update();
}

void BreathingOrb::paintEvent(QPaintEvent*) {
    const VellisColors palette = Theme::of(this).colors;
    _painted = inputs();
    _paintedAccent = palette.accent;
    QPainter painter(this);
    const OrbGeometry geometry = orbGeometry(*_painted);
    // The square is centred in the widget.
    painter.translate((width() - geometry.side) / 2, (height() - geometry.side) / 2);
    paintOrb(painter, geometry, palette.accent, palette.surface);
}

void BreathingOrb::showEvent(QShowEvent* event) {
    _ticker.start();
    QWidget::showEvent(event);
}

void BreathingOrb::hideEvent(QHideEvent* event) {
    _ticker.stop();
    QWidget::hideEvent(event);
}

}  // namespace vellis
