/*
 * Draws a paragraph with a drop cap and runs the tap handlers of its spans. Painting and hit
 * testing share one arrangement: current() builds it on demand for the widget's width, and
 * invalidate() drops it when the paragraph or the theme changes. Heights asked for other widths
 * have a one-entry cache of their own, so a layout trying out widths does not throw away the
 * arrangement in use. A mouse press stores the span it hit, and the release must find the same one
 * before the handler runs.
 */
#include "ui/widgets/dropcap/DropCapText.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/dropcap/SpacedTextLayout.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace vellis {

namespace {

// The reading column of the narrow layout, for a size hint asked before any width is known.
constexpr int kUnplacedWidth = 600;

}  // namespace

DropCapText::DropCapText(const QString& text, const TextStyle& style, const QColor& color, QWidget* parent)
    : DropCapText(DropCapParagraph::plain(text, style, color), parent) {}

DropCapText::DropCapText(DropCapParagraph paragraph, QWidget* parent)
    : QWidget(parent), _paragraph(std::move(paragraph)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without tracking, move events arrive only while a button is held and the hand cursor would
    // not appear on hover.
    setMouseTracking(true);
    setAccessibleName(_paragraph.text());
    // The text scale changes every measurement.
    connect(&Theme::instance(), &Theme::changed, this, [this] { invalidate(); });
}

DropCapText* DropCapText::rich(const TextStyle& style, const QColor& color, QList<DropCapSpan> spans,
                               QWidget* parent) {
    return new DropCapText(DropCapParagraph::rich(style, color, std::move(spans)), parent);
}

void DropCapText::setParagraph(DropCapParagraph paragraph) {
    _paragraph = std::move(paragraph);
    setAccessibleName(_paragraph.text());
    invalidate();
}

void DropCapText::setLook(const TextStyle& style, const QColor& color) {
    DropCapParagraph next = _paragraph;
    next.style = style;
    next.color = color;
    // The plain form's one span is the paragraph itself.
    if (next.form == DropCapParagraph::Form::Plain) next = DropCapParagraph::plain(text(), style, color);
    setParagraph(std::move(next));
}

// Drops all that was derived from the paragraph and the text scale. The pressed span goes too,
// because its indices point into the dropped pieces. updateGeometry() makes a parent layout ask
// for the height again.
void DropCapText::invalidate() {
    _arranged.reset();
    _lastHeightForWidth.reset();
    _pressed.reset();
    updateGeometry();
    update();
}

double DropCapText::textScale() const {
    return Theme::instance().textScale();
}

DropCapText::Arrangement DropCapText::arrange(int width) const {
    Arrangement arranged;
    arranged.width = width;
    arranged.geometry = computeDropCap(_paragraph, width, textScale());
    const DropCapGeometry& geometry = arranged.geometry;
    // An empty paragraph has no pieces and keeps the default height of 0.
    if (geometry.isEmpty) return arranged;

    const qsizetype length = _paragraph.text().size();
    // Lays out the characters from `from` up to `to`, appends them as a piece and returns the y of
    // its bottom edge: from y 48, three lines with a spacing of 24 end at 120.
    auto piece = [&](qsizetype from, qsizetype to, QPointF origin, double pieceWidth) {
        Piece made;
        made.origin = origin;
        made.spans = sliceSpans(_paragraph.spans, from, to, true);
        const SpacedText laidOut = spacedTextOf(made.spans, _paragraph.style, textScale());
        made.layout = laidOut.layOut(pieceWidth);
        made.lineSpacing = laidOut.lineSpacing;
        arranged.pieces.append(made);
        return origin.y() + made.layout->lineCount() * laidOut.lineSpacing;
    };

    if (!geometry.hasCap) {
        // Rounded up so that a fractional height does not cut the last line: 67.2 becomes 68.
        arranged.height = int(std::ceil(piece(0, length, {0, 0}, width)));
        return arranged;
    }

    arranged.cap = std::make_shared<QTextLayout>(geometry.cap, geometry.capStyle.font(textScale()));
    QTextOption capOption;
    capOption.setTextDirection(Qt::LeftToRight);
    arranged.cap->setTextOption(capOption);
    arranged.cap->beginLayout();
    QTextLine capLine = arranged.cap->createLine();
    if (capLine.isValid()) {
        // The widest line allowed, so the cap is not wrapped whatever the column's width.
        capLine.setLineWidth(kWidestLine);
        capLine.setPosition({0, 0});
    }
    arranged.cap->endLayout();

    // The text beside starts after the whole cap, which may take more than one UTF-16 unit.
    // besideHeight is a lower bound: if it is 48 and the text beside fills one line of 24, the
    // text below still starts at 48, clear of the cap.
    double bottom =
        qMax(geometry.besideHeight, piece(geometry.cap.size(), geometry.besideEnd,
                                          {geometry.capWidth + kDropCapGap, 0}, geometry.sideWidth));
    if (!geometry.below.isEmpty()) bottom = piece(geometry.belowStart, length, {0, bottom}, width);
    arranged.height = int(std::ceil(bottom));
    return arranged;
}

// The reference holds until the next invalidate() or until a call after the width has changed
// replaces the arrangement.
const DropCapText::Arrangement& DropCapText::current() const {
    if (!_arranged || _arranged->width != width()) _arranged = arrange(width());
    return *_arranged;
}

const DropCapGeometry& DropCapText::geometryNow() const {
    return current().geometry;
}

// A new width is arranged only for its height, and the result is not put in _arranged, which
// belongs to the width being painted.
int DropCapText::heightForWidth(int width) const {
    if (_arranged && _arranged->width == width) return _arranged->height;
    if (_lastHeightForWidth && _lastHeightForWidth->first == width) return _lastHeightForWidth->second;
    const int height = arrange(width).height;
    _lastHeightForWidth = {width, height};
    return height;
}

QSize DropCapText::sizeHint() const {
    const QWidget* host = window();
    // A widget that is its own window cannot take its width from a host, so it uses the fallback.
    const int hintWidth = host && host != this && host->width() > 0 ? host->width() : kUnplacedWidth;
    return {hintWidth, heightForWidth(hintWidth)};
}

QSize DropCapText::minimumSizeHint() const {
    return {0, 0};
}

void DropCapText::resizeEvent(QResizeEvent* event) {
    // The indices belong to the pieces of the old width. After a resize the same pair could name
    // another span, as text moves between beside and below.
    _pressed.reset();
    QWidget::resizeEvent(event);
}

void DropCapText::paintEvent(QPaintEvent*) {
    const Arrangement& arranged = current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The pen colours the text whose format sets no colour of its own.
    painter.setPen(_paragraph.color);
    // The cap may reach above its box; nothing clips it.
    if (arranged.cap) arranged.cap->draw(&painter, {0, arranged.geometry.capTop});
    for (const Piece& piece : arranged.pieces) piece.layout->draw(&painter, piece.origin);
}

// Narrows the point down to a piece, then a line, then a character, and last to the span holding
// that character. A span without a handler gives nothing.
std::optional<DropCapText::SpanAt> DropCapText::reactingSpanAt(const QPointF& point) const {
    const Arrangement& arranged = current();
    for (int p = 0; p < arranged.pieces.size(); ++p) {
        const Piece& piece = arranged.pieces[p];
        const QPointF local = point - piece.origin;
        if (local.y() < 0 || local.x() < 0) continue;
        const int lineIndex = int(std::floor(local.y() / piece.lineSpacing));
        // A point under the text beside the cap may still lie in the next piece, so the search
        // goes on.
        if (lineIndex >= piece.layout->lineCount()) continue;
        const QTextLine line = piece.layout->lineAt(lineIndex);
        // xToCursor() gives a position in the line for any x, so without this check the empty
        // space after a link at the line's end would react as well.
        if (local.x() >= line.x() + line.naturalTextWidth()) continue;
        // CursorOnCharacter picks the character under the point, not the nearest gap, so the right
        // half of a link's last letter still counts as the link.
        const int index = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        qsizetype start = 0;
        for (int s = 0; s < piece.spans.size(); ++s) {
            const qsizetype end = start + piece.spans[s].text.size();
            if (index >= start && index < end)
                return piece.spans[s].onTap ? std::optional<SpanAt>(SpanAt{p, s}) : std::nullopt;
            start = end;
        }
    }
    return std::nullopt;
}

bool DropCapText::reactsAt(const QPointF& point) const {
    return reactingSpanAt(point).has_value();
}

void DropCapText::mouseMoveEvent(QMouseEvent* event) {
    if (reactingSpanAt(event->position()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void DropCapText::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

// A tap is a press and a release on the same reacting piece; anything else goes to the parent.
void DropCapText::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton ? reactingSpanAt(event->position()) : std::nullopt;
    if (_pressed)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void DropCapText::mouseReleaseEvent(QMouseEvent* event) {
    // Taken and cleared at once, so no way out of this method leaves an old press behind. The
    // release of another button forgets it too.
    const std::optional<SpanAt> pressed = std::exchange(_pressed, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const std::optional<SpanAt> released = reactingSpanAt(event->position());
    // The indices can be compared because a new paragraph, theme or size in between would have
    // cleared the press.
    if (!released || released->piece != pressed->piece || released->span != pressed->span) return;
    // The handler may replace this paragraph's spans; run a copy.
    const std::function<void()> tap = current().pieces[pressed->piece].spans[pressed->span].onTap;
    // Keep this last: the handler may change the widget's content, and nothing of the widget is
    // read after it.
    tap();
}

}  // namespace vellis
