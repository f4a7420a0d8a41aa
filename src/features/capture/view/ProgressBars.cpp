/*
 * Draws progress on a common rounded track. The bars differ only in how they find the filled
 * rectangle: from a given share, from elapsed time, or from a slide between two shares. The first
 * two are passive and repaint when their value changes, while UploadBar runs its own frames during
 * a slide. TranscribeEstimateBar paints nothing itself: its ticker feeds one of the passive bars
 * and a label from the same reading.
 */
#include "features/capture/view/ProgressBars.h"

#include "features/capture/CaptureTexts.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/PlainTextBlock.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellis {

namespace capture_bars {

QRectF fill(double fraction) {
    return QRectF(0, 0, trackWidth * std::clamp(fraction, 0.0, 1.0), trackHeight);
}

QRectF sweep(qint64 elapsedMs) {
    const double phase = double(elapsedMs % sweepMs) / sweepMs;
    // The left edge runs from -0.32 to 1 of the track: -76.8 at the start, 81.6 after 700 ms and
    // close to 240 before it wraps. Both ends are out of sight, so the jump back does not show.
    const double left = (phase * (1 + sweepShare) - sweepShare) * trackWidth;
    return QRectF(left, 0, sweepShare * trackWidth, trackHeight);
}

void paint(QPainter& painter, const VellisColors& colors, const QRectF& fillRect) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, trackWidth, trackHeight);
    const double radius = trackHeight / 2;
    QPainterPath clip;
    clip.addRoundedRect(track, radius, radius);
    // The clip stays set on the painter, so anything drawn afterwards is confined to the track as
    // well.
    painter.setClipPath(clip);
    painter.fillRect(track, colors.accentSoft);
    const QRectF shown = fillRect.intersected(track);
    if (shown.width() > 0) painter.fillRect(shown, colors.accent);
}

}  // namespace capture_bars

// With an estimate of 10,000 ms, 2,500 ms gives 0.25 and 8 seconds left (7.5 rounded up). At 9,900
// ms the share is held at 0.98 with 1 second left; from 10,000 ms the label says the estimate has
// run out.
EstimateReading estimateReading(qint64 elapsedMs, qint64 estimateMs) {
    if (estimateMs < 1) return {std::nullopt, capturetexts::estimateUnknown};
    const double fraction = std::clamp(double(elapsedMs) / double(estimateMs), 0.0, 0.98);
    const auto remaining = qint64(std::ceil(double(estimateMs - elapsedMs) / 1000.0));
    return {fraction,
            remaining < 1 ? capturetexts::estimateRunOut : capturetexts::estimateRemaining(remaining)};
}

namespace {

void fixTrackSize(QWidget* bar) {
    bar->setFixedSize(int(capture_bars::trackWidth), int(capture_bars::trackHeight));
    bar->setAttribute(Qt::WA_TranslucentBackground);
    // Colours are looked up at each paint, so a theme change needs only a repaint. With the bar as
    // context, the connection ends when the bar is destroyed.
    QObject::connect(&Theme::instance(), &Theme::changed, bar, qOverload<>(&QWidget::update));
}

}  // namespace

EstimateProgressBar::EstimateProgressBar(double fraction, QWidget* parent)
    : QWidget(parent), _fraction(fraction) {
    fixTrackSize(this);
}

void EstimateProgressBar::setFraction(double fraction) {
    // Called on each tick by TranscribeEstimateBar; once the share is held at 0.98, the ticks
    // cause no more repaints.
    if (fraction == _fraction) return;
    _fraction = fraction;
    update();
}

void EstimateProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    capture_bars::paint(painter, Theme::of(this).colors, capture_bars::fill(_fraction));
}

IndeterminateBar::IndeterminateBar(qint64 elapsedMs, QWidget* parent)
    : QWidget(parent), _elapsedMs(elapsedMs) {
    fixTrackSize(this);
}

void IndeterminateBar::setElapsedMs(qint64 elapsedMs) {
    if (elapsedMs == _elapsedMs) return;
    _elapsedMs = elapsedMs;
    update();
}

void IndeterminateBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    capture_bars::paint(painter, Theme::of(this).colors, capture_bars::sweep(_elapsedMs));
}

UploadBar::UploadBar(std::optional<double> progress, ViewTime time, QWidget* parent)
    : QWidget(parent), _clock(time.clock), _ticker(*time.timers, [this] { onFrame(); }) {
    fixTrackSize(this);
    // Both ends are equal, so the first share stands at once without a slide. An unknown share
    // counts as 0.
    _from = _to = std::clamp(progress.value_or(0.0), 0.0, 1.0);
}

// Sliding from 0.2 to 0.6, after 130 of 260 ms the curve is at 0.875, so the share is 0.55. A time
// before the start counts as the start.
double UploadBar::shownFraction() const {
    const qint64 run = _clock->nowMs() - _slideStartMs;
    if (run >= slideMs) return _to;
    return _from + (_to - _from) * _curve.valueForProgress(double(std::max<qint64>(0, run)) / slideMs);
}

void UploadBar::setProgress(std::optional<double> progress) {
    const double target = std::clamp(progress.value_or(0.0), 0.0, 1.0);
    if (target == _to) return;
    // Must be read before _to and _slideStartMs change, as it is computed from them. A share
    // arriving in mid-slide thus continues from the point drawn now instead of jumping.
    _from = shownFraction();
    _to = target;
    _slideStartMs = _clock->nowMs();
    _ticker.start();
    update();
}

void UploadBar::onFrame() {
    // The tick that ends the slide still asks for a repaint, so the final share is drawn.
    if (_clock->nowMs() - _slideStartMs >= slideMs) _ticker.stop();
    update();
}

void UploadBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    capture_bars::paint(painter, Theme::of(this).colors, capture_bars::fill(shownFraction()));
}

TranscribeEstimateBar::TranscribeEstimateBar(qint64 estimateMs, ViewTime time, QWidget* parent)
    : QWidget(parent),
      _estimateMs(estimateMs),
      _clock(*time.clock),
      _ticker(*time.timers, [this] { onFrame(); }) {
    const VellisTheme theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(theme.space.md));
    const EstimateReading first = reading();
    QWidget* bar = nullptr;
    // Decided once, as the estimate never changes: exactly one of the two bar pointers is set, and
    // onFrame() tests which.
    if (first.fraction) {
        bar = _estimate = new EstimateProgressBar(*first.fraction, this);
    } else {
        bar = _indeterminate = new IndeterminateBar(0, this);
    }
    column->addWidget(bar, 0, Qt::AlignHCenter);
    _label = new PlainTextBlock(first.label, theme.type.mono, theme.colors.muted, this);
    _label->setAlignment(Qt::AlignHCenter);
    column->addWidget(_label);
    // The label is handed its style and colour, so they must be set again; the bar repaints
    // through its own connection.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        const VellisTheme current = Theme::of(this);
        _label->setStyle(current.type.mono);
        _label->setColor(current.colors.muted);
    });
    _clock.start();
    // Started last because onFrame() uses _label without a check.
    _ticker.start();
}

QString TranscribeEstimateBar::label() const {
    return _label->text();
}

void TranscribeEstimateBar::onFrame() {
    const EstimateReading now = reading();
    if (_estimate) _estimate->setFraction(now.fraction.value_or(0.0));
    if (_indeterminate) _indeterminate->setElapsedMs(_clock.elapsedMs());
    // The label changes about once a second, so most ticks leave it alone.
    if (now.label != _label->text()) _label->setText(now.label);
}

}  // namespace vellis
