/*
 * Lays out, measures and paints wrapped plain text that can carry a selection. Painting and hit
 * testing share the layout cached by currentLayout, while heightForWidth keeps only a line count
 * for the last width asked. Both caches are keyed by width alone, so a change of text, style or
 * text scale has to clear them before new geometry is requested. Selection offsets count
 * characters of _text.
 */
#include "ui/widgets/note/SelectablePlainText.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/WrappedTextLayout.h"

#include <QPainter>

#include <cmath>

namespace vellis {

SelectablePlainText::SelectablePlainText(const QString& text, const TextStyle& style, const QColor& color,
                                         QWidget* parent)
    : QWidget(parent), _text(text), _style(style), _color(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text);
    // The text scale comes from the theme.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        _layout.reset();
        _linesForWidth.reset();
        updateGeometry();
        update();
    });
}

void SelectablePlainText::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    // Old offsets could point past the end of the new text or at other words.
    _selection = {};
    setAccessibleName(text);
    _layout.reset();
    _linesForWidth.reset();
    updateGeometry();
    update();
}

void SelectablePlainText::setLook(const TextStyle& style, const QColor& color) {
    if (style == _style && color == _color) return;
    _style = style;
    _color = color;
    _layout.reset();
    _linesForWidth.reset();
    updateGeometry();
    update();
}

double SelectablePlainText::lineSpacing() const {
    return _style.lineSpacing(Theme::instance().textScale());
}

std::unique_ptr<QTextLayout> SelectablePlainText::layoutFor(double width) const {
    QString shown = _text;
    // QTextLayout breaks a line at LineSeparator but not at a newline. The swap is one character
    // for one, so offsets in the layout still match _text.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return wrappedTextLayout(shown, _style.font(Theme::instance().textScale()), lineSpacing(), width);
}

const QTextLayout& SelectablePlainText::currentLayout() const {
    const int width = contentsRect().width();
    if (!_layout || _layoutWidth != width) {
        _layout = layoutFor(width);
        _layoutWidth = width;
    }
    return *_layout;
}

int SelectablePlainText::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // Layouts ask several times for the same width; one text layout answers them all.
    if (!_linesForWidth || _linesForWidth->first != inner)
        _linesForWidth = {inner, layoutFor(inner)->lineCount()};
    // Three lines at a spacing of 20.5 give 61.5, rounded up to 62 so that the last line is not
    // cut, plus the margins.
    return int(std::ceil(_linesForWidth->second * lineSpacing())) + margins.top() + margins.bottom();
}

QSize SelectablePlainText::sizeHint() const {
    // At this width practically only the text's own line breaks count, which gives the natural
    // width of its longest line.
    const auto unwrapped = layoutFor(1e6);
    double widest = 0;
    for (int i = 0; i < unwrapped->lineCount(); ++i)
        widest = qMax(widest, unwrapped->lineAt(i).naturalTextWidth());
    const QMargins margins = contentsMargins();
    // The extra pixel keeps rounding from wrapping the longest line: 120.3 becomes 121, then 122.
    const int width = int(std::ceil(widest)) + 1 + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize SelectablePlainText::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {0, int(std::ceil(lineSpacing())) + margins.top() + margins.bottom()};
}

void SelectablePlainText::resizeEvent(QResizeEvent* event) {
    _layout.reset();
    QWidget::resizeEvent(event);
}

int SelectablePlainText::offsetAt(const QPointF& point) const {
    // Moves the point into the layout's own coordinates, from the same origin paintEvent draws at.
    return layoutOffsetAt(currentLayout(), point - contentsRect().topLeft(), lineSpacing());
}

void SelectablePlainText::setSelectedRange(int start, int end) {
    const TextRange range = TextRange::clamped(start, end, int(_text.size()));
    if (range.start == _selection.start && range.end == _selection.end) return;
    _selection = range;
    update();
}

void SelectablePlainText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_color);
    currentLayout().draw(&painter, contentsRect().topLeft(),
                         selectionFormats(_selection.start, _selection.end, Theme::of(this).colors));
}

}  // namespace vellis
