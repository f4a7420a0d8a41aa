/*
 * Paints a text whose newest characters are still fading in. The schedule says how opaque each
 * span is at a given time, the stopwatch supplies that time, and the ticker asks for repaints
 * until the reveal is complete. A new text goes to the schedule first, and the effect it returns
 * starts or stops clock and ticker together. While characters fade, a paint builds a fresh layout
 * with a colour per span; otherwise painting and height queries share one cached layout.
 */
#include "features/capture/view/FlowingTranscript.h"

#include "ui/theme/Theme.h"
#include "ui/theme/VellisColors.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vellis {

FlowingTranscript::FlowingTranscript(const QString& text, const TextStyle& style, const QColor& color,
                                     bool animate, int paceMs, ViewTime time, QWidget* parent)
    : QWidget(parent),
      _style(style),
      _color(color.isValid() ? color : QColor(Qt::black)),
      _clock(*time.clock),
      _ticker(*time.timers, [this] { onFrame(); }) {
    // Preferred in both directions; the real height comes from heightForWidth().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    apply(_schedule.start(text, animates(text, animate), paceMs, _clock.elapsedMs()));
}

FlowingTranscript::~FlowingTranscript() = default;

void FlowingTranscript::setText(const QString& text, bool animate, int paceMs) {
    const qsizetype before = _schedule.shown().size();
    const RevealSchedule::Effect effect =
        _schedule.update(text, animates(text, animate), paceMs, _clock.elapsedMs());
    apply(effect);
    if (_schedule.shown().size() != before) updateGeometry();
    // The schedule returns none only for an unchanged text, so an equal setText() costs no
    // repaint.
    if (effect != RevealSchedule::Effect::none) update();
}

// The cached layout needs no reset here: settledLayout() compares font and line spacing on its
// next use.
void FlowingTranscript::setStyle(const TextStyle& style) {
    _style = style;
    updateGeometry();
    update();
}

// Colour moves no line, so a repaint is enough and the geometry stays.
void FlowingTranscript::setColor(const QColor& color) {
    _color = color.isValid() ? color : QColor(Qt::black);
    update();
}

void FlowingTranscript::apply(RevealSchedule::Effect effect) {
    switch (effect) {
        // Also reached while a reveal is already running, when a further extension arrives.
        case RevealSchedule::Effect::run:
            _clock.start();
            _ticker.start();
            break;
        case RevealSchedule::Effect::stop:
            stopReveal();
            break;
        case RevealSchedule::Effect::none:
            break;
    }
}

void FlowingTranscript::stopReveal() {
    _ticker.stop();
    _clock.stop();
}

void FlowingTranscript::onFrame() {
    const qint64 now = _clock.elapsedMs();
    // Limits repaints whatever the ticker's rate: with ticks every 16 ms, those at 16 and 32 are
    // dropped and the one at 48 repaints.
    if (now - _lastPaintMs < repaintIntervalMs) return;
    _lastPaintMs = now;
    // A hidden view is never painted, so the end of the reveal is also noticed here.
    if (_schedule.frame(now).complete) stopReveal();
    update();
}

QFont FlowingTranscript::font() const {
    return _style.font(Theme::instance().textScale());
}

double FlowingTranscript::lineSpacing() const {
    return _style.lineSpacing(Theme::instance().textScale());
}

// Waiting characters are laid out too, at opacity 0, which is what keeps their place. The formats
// change colour only.
std::unique_ptr<QTextLayout> FlowingTranscript::layoutText(int width,
                                                           const QList<RevealSchedule::Span>& spans) const {
    QString text = _schedule.shown();
    // Same length, so the character indices of the schedule still apply.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const RevealSchedule::Span& span : spans) {
        // Full spans get no format and are drawn with the painter's pen, which paintEvent() sets
        // to the same colour.
        if (span.opacity >= 1.0) continue;
        QTextLayout::FormatRange range;
        range.start = span.start;
        range.length = span.length;
        // The colour's own alpha is kept as the upper limit: alpha 0.8 at span opacity 0.5 gives
        // 0.4.
        range.format.setForeground(withAlpha(_color, _color.alphaF() * span.opacity));
        formats.append(range);
    }
    layout->setFormats(formats);
    const double spacing = lineSpacing();
    const QFontMetricsF metrics(layout->font());
    // The extra leading of a tall line height is shared above and below the glyphs.
    const double lead = (spacing - metrics.height()) / 2;
    double top = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // At least 1, so a widget without width still gets valid lines.
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, top + lead));
        // Advances by the style's spacing and not by the line's own height, so the total is
        // lineCount() times the spacing, as heightForWidth() assumes.
        top += spacing;
    }
    layout->endLayout();
    return layout;
}

// Rebuilds when any part of the key differs. Colour is not in the key because this layout has no
// formats and takes the pen's colour. The reference holds only until a later call rebuilds the
// layout.
const QTextLayout& FlowingTranscript::settledLayout(int width) const {
    const QFont currentFont = font();
    const double spacing = lineSpacing();
    if (!_settled.layout || _settled.text != _schedule.shown() || _settled.width != width ||
        _settled.font != currentFont || _settled.lineSpacing != spacing) {
        _settled.layout = layoutText(width, {});
        _settled.text = _schedule.shown();
        _settled.width = width;
        _settled.font = currentFont;
        _settled.lineSpacing = spacing;
    }
    return *_settled.layout;
}

int FlowingTranscript::heightForWidth(int width) const {
    if (_schedule.shown().isEmpty()) return 0;
    // Rounded up so the last line is not cut: 3 lines at 22.4 give 67.2, so 68. Waiting characters
    // count, so the height is final from the start of a reveal.
    return int(std::ceil(settledLayout(width).lineCount() * lineSpacing()));
}

QSize FlowingTranscript::sizeHint() const {
    // A nominal width; the hint's height is the one that belongs to it.
    const int width = 600;
    return {width, heightForWidth(width)};
}

QSize FlowingTranscript::minimumSizeHint() const {
    return {0, 0};
}

void FlowingTranscript::paintEvent(QPaintEvent* event) {
    const RevealSchedule::Frame frame = _schedule.frame(_clock.elapsedMs());
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_color);
    // A settled text is a single span at full opacity, or no span when empty; anything else needs
    // colours per span.
    const bool fading =
        frame.spans.size() > 1 || (!frame.spans.isEmpty() && frame.spans.first().opacity < 1.0);
    if (fading) {
        layoutText(width(), frame.spans)->draw(&painter, QPointF(0, 0), {}, QRectF(event->rect()));
    } else {
        settledLayout(width()).draw(&painter, QPointF(0, 0), {}, QRectF(event->rect()));
    }
    // Checked after drawing, so the final state is on screen before the frames stop. onFrame() may
    // have stopped them already.
    if (frame.complete && isRevealing()) stopReveal();
}

}  // namespace vellis
