/*
 * Turns parsed runs into one plain string with format ranges and link spans, then lays it out,
 * paints it and maps points back to characters. setText(), setLook(), setStruckThrough() and theme
 * changes all go through rebuild(), which also drops the cached layout and height. Painting, hit
 * testing and selection share currentLayout(), so a point is matched against the lines actually
 * drawn. A press remembers a link address, and the release decides whether to open it.
 */
#include "ui/widgets/InlineRich.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/InlineRunLook.h"
#include "ui/widgets/WrappedTextLayout.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace vellis {

InlineRich::InlineRich(const QString& text, const TextStyle& style, const QColor& color,
                       std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QWidget(parent), _style(style), _color(color), _opener(std::move(opener)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over a link.
    setMouseTracking(true);
    // Colours and the text scale come from the theme.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        rebuild();
        updateGeometry();
        update();
    });
    setText(text);
}

void InlineRich::setText(const QString& text) {
    _text = text;
    _runs = parseInlineRuns(text);
    rebuild();
    updateGeometry();
    update();
}

// The formats and link spans of the current runs; the links of the previous build are dropped.
void InlineRich::rebuild() {
    const VellisTheme theme = Theme::of(this);
    _laidOutText.clear();
    _formats.clear();
    _links.clear();
    for (const StyledRun& run : _runs) {
        // Each run's range starts where the text so far ends, so runs of 5 and 3 characters cover
        // [0, 5) and [5, 8). The later newline replacement swaps one character for one and keeps
        // these offsets valid.
        const qsizetype start = _laidOutText.size();
        _laidOutText += run.text;
        const RunLook look = inlineRunLook(run, _style, _color, theme.colors, theme.type.mono.family);
        QTextCharFormat format = charFormat(look, textScale());
        if (_struckThrough) format.setFontStrikeOut(true);
        _formats.append({int(start), int(run.text.size()), format});
        if (run.link) _links.append({start, _laidOutText.size(), *run.link});
    }
    // A hard line break inside a paragraph is a line break, not a new paragraph.
    _laidOutText.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Both caches and the pending press belong to the old text or formats. Dropping the press
    // means a rebuild between press and release opens nothing.
    _layout.reset();
    _heightForWidth.reset();
    _pressedLink.reset();
    // The new text may be shorter than the old, so the selection is cut to its length.
    _selection = TextRange::clamped(_selection.start, _selection.end, int(_laidOutText.size()));
    setAccessibleName(_laidOutText);
}

void InlineRich::setLook(const TextStyle& style, const QColor& color) {
    if (style == _style && color == _color) return;
    _style = style;
    _color = color;
    rebuild();
    updateGeometry();
    update();
}

void InlineRich::setStruckThrough(bool struckThrough) {
    if (_struckThrough == struckThrough) return;
    _struckThrough = struckThrough;
    rebuild();
    update();
}

// Line separators turn back into newlines one for one, so offsets from offsetAt() and
// setSelectedRange() fit this string as well.
QString InlineRich::selectableText() const {
    QString text = _laidOutText;
    return text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

int InlineRich::offsetAt(const QPointF& point) const {
    return layoutOffsetAt(currentLayout(), point, lineSpacing());
}

void InlineRich::setSelectedRange(int start, int end) {
    const TextRange range = TextRange::clamped(start, end, int(_laidOutText.size()));
    if (range.start == _selection.start && range.end == _selection.end) return;
    _selection = range;
    update();
}

double InlineRich::textScale() const {
    return Theme::instance().textScale();
}

double InlineRich::lineSpacing() const {
    return _style.lineSpacing(textScale());
}

std::unique_ptr<QTextLayout> InlineRich::layoutFor(double width) const {
    return wrappedTextLayout(_laidOutText, _style.font(textScale()), lineSpacing(), width, _formats);
}

const QTextLayout& InlineRich::currentLayout() const {
    // The layout is made on first use and kept until a rebuild, a resize or a different width; the
    // returned reference is valid only until then.
    if (!_layout || _layoutWidth != width()) {
        _layout = layoutFor(width());
        _layoutWidth = width();
    }
    return *_layout;
}

int InlineRich::heightForWidth(int width) const {
    // Layouts ask several times for the same width; one text layout answers them all.
    if (_heightForWidth && _heightForWidth->first == width) return _heightForWidth->second;
    // Lines are counted at a uniform spacing: 3 lines at 22.5 make 67.5, rounded up to 68 so the
    // last line is not cut.
    const int height = int(std::ceil(layoutFor(width)->lineCount() * lineSpacing()));
    _heightForWidth = {width, height};
    return height;
}

QSize InlineRich::sizeHint() const {
    // The width is large enough that in practice only hard breaks end a line. A widest line of
    // 120.3 gives 121 + 1 = 122, the spare pixel keeping rounding from wrapping the text at its
    // own hint.
    const auto unwrapped = layoutFor(1e6);
    double widest = 0;
    for (int i = 0; i < unwrapped->lineCount(); ++i)
        widest = qMax(widest, unwrapped->lineAt(i).naturalTextWidth());
    const int width = int(std::ceil(widest)) + 1;
    return {width, heightForWidth(width)};
}

QSize InlineRich::minimumSizeHint() const {
    return {0, int(std::ceil(lineSpacing()))};
}

void InlineRich::resizeEvent(QResizeEvent* event) {
    _layout.reset();
    QWidget::resizeEvent(event);
}

void InlineRich::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_color);
    currentLayout().draw(&painter, QPointF(0, 0),
                         selectionFormats(_selection.start, _selection.end, Theme::of(this).colors));
}

// The pointer leads into _links and dies with the next rebuild, which is why linkAt() hands out a
// copy of the address.
const InlineRich::LinkSpan* InlineRich::linkSpanAt(const QPointF& point) const {
    if (_links.isEmpty()) return nullptr;
    const QTextLayout& layout = currentLayout();
    const int lineIndex = int(std::floor(point.y() / lineSpacing()));
    if (point.y() < 0 || lineIndex >= layout.lineCount()) return nullptr;
    const QTextLine line = layout.lineAt(lineIndex);
    if (point.x() < line.x() || point.x() >= line.x() + line.naturalTextWidth()) return nullptr;
    const int index = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
    for (const LinkSpan& link : _links)
        if (index >= link.start && index < link.end) return &link;
    return nullptr;
}

std::optional<QString> InlineRich::linkAt(const QPointF& point) const {
    if (const LinkSpan* link = linkSpanAt(point)) return link->address;
    return std::nullopt;
}

void InlineRich::mouseMoveEvent(QMouseEvent* event) {
    if (linkSpanAt(event->position()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void InlineRich::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

// A tap is a press and a release on the same link; anything else goes on to the parent.
void InlineRich::mousePressEvent(QMouseEvent* event) {
    // Other buttons clear any earlier press. Without a link the base class ignores the event, so
    // it travels on to the parent.
    _pressedLink = event->button() == Qt::LeftButton ? linkAt(event->position()) : std::nullopt;
    if (_pressedLink)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void InlineRich::mouseReleaseEvent(QMouseEvent* event) {
    // The press is taken and cleared at once, so each release uses it at most once, whichever
    // branch follows. The comparison below is by address.
    const std::optional<QString> pressed = std::exchange(_pressedLink, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (linkAt(event->position()) == pressed) openInlineLink(*pressed, *_opener);
}

}  // namespace vellis
