#include "features/capture/view/StageWidgets.h"

#include "features/capture/CaptureTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vellis {

namespace {

constexpr double kDotSize = 8;
constexpr double kPillIcon = 16;
constexpr double kPillGap = 6;
constexpr double kPillHeight = 36;
constexpr double kLatestHeight = 32;
constexpr double kLatestGlow = 12;

}  // namespace

PulsingDot::PulsingDot(ViewTime time, QWidget* parent)
    : QWidget(parent), _clock(*time.clock), _ticker(*time.timers, [this] { update(); }) {
    setFixedSize(int(kDotSize), int(kDotSize));
    setAttribute(Qt::WA_TranslucentBackground);
    _clock.start();
}

void PulsingDot::setPulsing(bool pulsing) {
    if (pulsing == _pulsing) return;
    _pulsing = pulsing;
    if (pulsing && isVisible()) {
        _ticker.start();
    } else {
        _ticker.stop();
    }
    update();
}

void PulsingDot::showEvent(QShowEvent* event) {
    if (_pulsing) _ticker.start();
    QWidget::showEvent(event);
}

void PulsingDot::hideEvent(QHideEvent* event) {
    _ticker.stop();
    QWidget::hideEvent(event);
}

void PulsingDot::paintEvent(QPaintEvent*) {
    const VellisColors colors = Theme::of(this).colors;
    double opacity = 1;
    double scale = 1;
    if (_pulsing) {
        const double phase = double(_clock.elapsedMs() % (2 * pulseMs)) / pulseMs;
        const double t = _curve.valueForProgress(phase <= 1 ? phase : 2 - phase);
        opacity = 0.45 + 0.55 * t;
        scale = 0.85 + 0.15 * t;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(_pulsing ? colors.accent : colors.muted, opacity));
    const double radius = kDotSize / 2 * scale;
    painter.drawEllipse(QPointF(width() / 2.0, height() / 2.0), radius, radius);
}

RoundIconButton::RoundIconButton(const QString& objectName, double diameter, double iconSize, QWidget* parent)
    : QAbstractButton(parent), _iconSize(iconSize) {
    setObjectName(objectName);
    setFixedSize(int(diameter), int(diameter));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void RoundIconButton::setIcon(const QString& svg) {
    _svg = svg;
    _stopSide = 0;
    update();
}

void RoundIconButton::setStopSquare(double side) {
    _stopSide = side;
    update();
}

void RoundIconButton::setMuted(bool muted) {
    _muted = muted;
    update();
}

void RoundIconButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.colors.hairline, 1));
    painter.setBrush(underMouse() || isDown() ? theme.pressHighlight : QColor(Qt::transparent));
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QColor color = _muted ? theme.colors.muted : theme.colors.accent;
    if (_stopSide > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const QRectF square((width() - _stopSide) / 2, (height() - _stopSide) / 2, _stopSide, _stopSide);
        painter.drawRoundedRect(square, _stopSide / 5, _stopSide / 5);
        return;
    }
    painter.drawImage(QPointF((width() - _iconSize) / 2, (height() - _iconSize) / 2),
                      renderVellisIcon(_svg, _iconSize, color, devicePixelRatioF()));
}

TextIconButton::TextIconButton(const QString& objectName, const QString& icon, const QString& text,
                               bool outlined, QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _text(text), _outlined(outlined) {
    setObjectName(objectName);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void TextIconButton::setLabel(const QString& text) {
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize TextIconButton::sizeHint() const {
    const QFontMetricsF metrics(Theme::of(this).type.ui.font(Theme::instance().textScale()));
    const double padding = VellisSpacing::standard().lg;
    return {int(std::ceil(2 * padding + kPillIcon + kPillGap + metrics.horizontalAdvance(_text))),
            int(kPillHeight)};
}

void TextIconButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(_outlined ? QPen(theme.colors.hairline, 1) : QPen(Qt::NoPen));
    painter.setBrush(underMouse() || isDown() ? theme.pressHighlight : QColor(Qt::transparent));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QFont font = theme.type.ui.font(Theme::instance().textScale());
    const QFontMetricsF metrics(font);
    const double contentWidth = kPillIcon + kPillGap + metrics.horizontalAdvance(_text);
    const double left = (width() - contentWidth) / 2;
    painter.drawImage(QPointF(left, (height() - kPillIcon) / 2),
                      renderVellisIcon(_icon, kPillIcon, theme.colors.muted, devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(theme.colors.muted);
    painter.drawText(
        QPointF(left + kPillIcon + kPillGap, (height() - metrics.height()) / 2 + metrics.ascent()), _text);
}

FollowScroll::FollowScroll(QScrollArea* area, ViewTime time, QObject* parent)
    : QObject(parent), _area(area), _clock(time.clock), _ticker(*time.timers, [this] { onFrame(); }) {
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &FollowScroll::onScrolled);
}

void FollowScroll::onScrolled(int offset) {
    const double previous = _lastOffset;
    _lastOffset = offset;
    const bool nearEnd = _area->verticalScrollBar()->maximum() - offset <= nearEndPx;
    if (nearEnd) {
        if (!_following) {
            _following = true;
            emit followingChanged(true);
        }
    } else if (offset < previous - 1 && _following && !_animating) {
        _following = false;
        emit followingChanged(false);
    }
}

void FollowScroll::follow() {
    if (!_following) {
        _following = true;
        emit followingChanged(true);
    }
}

void FollowScroll::scrollToEnd(int durationMs) {
    _from = _area->verticalScrollBar()->value();
    _startMs = _clock->nowMs();
    _durationMs = std::max(1, durationMs);
    _animating = true;
    _ticker.start();
}

void FollowScroll::onFrame() {
    QScrollBar* bar = _area->verticalScrollBar();
    const double t = std::clamp(double(_clock->nowMs() - _startMs) / _durationMs, 0.0, 1.0);
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    bar->setValue(int(std::lround(_from + (bar->maximum() - _from) * eased)));
    if (t >= 1) {
        _animating = false;
        _ticker.stop();
    }
}

EnterAnimation::EnterAnimation(QWidget* target, int fadeMs, int riseMs, ViewTime time)
    : QObject(target),
      _target(target),
      _fadeMs(fadeMs),
      _riseMs(riseMs),
      _clock(time.clock),
      _startMs(time.clock->nowMs()),
      _ticker(*time.timers, [this] { onFrame(); }),
      _effect(new QGraphicsOpacityEffect(target)) {
    _effect->setOpacity(0);
    target->setGraphicsEffect(_effect);
    if (_riseMs > 0) target->setContentsMargins(0, int(2 * risePx), 0, 0);
    _ticker.start();
}

double EnterAnimation::opacity() const {
    const double t = std::clamp(double(_clock->nowMs() - _startMs) / _fadeMs, 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

double EnterAnimation::offset() const {
    if (_riseMs <= 0) return 0;
    const double t = std::clamp(double(_clock->nowMs() - _startMs) / _riseMs, 0.0, 1.0);
    return risePx * (1 - VellisMotion::standard().curve().valueForProgress(t));
}

void EnterAnimation::onFrame() {
    const double shown = opacity();
    const double below = offset();
    // The display is centred between stretches: twice the offset on top moves it by the offset.
    if (_riseMs > 0) _target->setContentsMargins(0, int(std::lround(2 * below)), 0, 0);
    if (shown >= 1 && below <= 0) {
        _ticker.stop();
        // Fully in: the effect only costs paints from now on.
        _target->setGraphicsEffect(nullptr);
        return;
    }
    _effect->setOpacity(shown);
}

LatestButton::LatestButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("capture-latest"));
    setAccessibleName(capturetexts::latest);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize LatestButton::sizeHint() const {
    const QFontMetricsF metrics(Theme::of(this).type.uiStrong.font(Theme::instance().textScale()));
    const double width = 2 * VellisSpacing::standard().md + kPillIcon + kPillGap +
                         metrics.horizontalAdvance(capturetexts::latest);
    return {int(std::ceil(width + 2 * kLatestGlow)), int(kLatestHeight + 2 * kLatestGlow)};
}

void LatestButton::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(kLatestGlow, kLatestGlow, -kLatestGlow, -kLatestGlow);
    // A soft accent glow around the pill.
    for (int ring = 3; ring >= 1; --ring) {
        const double grow = kLatestGlow * ring / 3;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(theme.colors.accent, 0.06));
        const QRectF halo = pill.adjusted(-grow, -grow, grow, grow);
        painter.drawRoundedRect(halo, halo.height() / 2, halo.height() / 2);
    }
    painter.setBrush(theme.colors.accent);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QFont font = theme.type.uiStrong.font(Theme::instance().textScale());
    const QFontMetricsF metrics(font);
    const double left = pill.left() + theme.space.md;
    painter.drawImage(
        QPointF(left, pill.center().y() - kPillIcon / 2),
        renderVellisIcon(VellisIcons::arrowDown(), kPillIcon, theme.colors.surface, devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(theme.colors.surface);
    painter.drawText(
        QPointF(left + kPillIcon + kPillGap, pill.center().y() - metrics.height() / 2 + metrics.ascent()),
        capturetexts::latest);
}

}  // namespace vellis
