#include "ui/widgets/CodeText.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/CodeTheme.h"
#include "ui/widgets/InlineRunLook.h"

#include <QPainter>

#include <cmath>

namespace vellis {

CodeText::CodeText(const QString& code, const TextStyle& style, const QColor& color, QWidget* parent)
    : QWidget(parent), _code(code), _style(style), _color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(code);
    // Colours and the text scale come from the theme.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        rebuild();
        updateGeometry();
        update();
    });
    rebuild();
}

void CodeText::setSpans(const QList<CodeSpan>& spans) {
    _spans = spans;
    rebuild();
    updateGeometry();
    update();
}

void CodeText::setLook(const TextStyle& style, const QColor& color) {
    if (style == _style && color == _color) return;
    _style = style;
    _color = color;
    rebuild();
    updateGeometry();
    update();
}

double CodeText::textScale() const {
    return Theme::instance().textScale();
}

void CodeText::rebuild() {
    const CodeTheme theme(colors(this), _style, _color);
    const double scale = textScale();
    QList<QTextLayout::FormatRange> formats;
    int start = 0;
    for (const CodeSpan& span : _spans) {
        const CodeLook look = theme.look(span.tone);
        formats.append({start, int(span.text.size()), charFormat({look.style, look.color}, scale)});
        start += int(span.text.size());
    }
    QString text = _code;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFont font = _style.font(scale);
    _layout = std::make_unique<QTextLayout>(text, font);
    _layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    const QFontMetricsF metrics(font);
    option.setTabStopDistance(4 * metrics.horizontalAdvance(QLatin1Char(' ')));
    _layout->setTextOption(option);
    // One line spacing per line, the baseline where a plain paragraph of the style puts it.
    const double spacing = _style.lineSpacing(scale);
    const double baselineInLine = (spacing - metrics.height()) / 2 + metrics.ascent();
    double top = 0, widest = 0;
    _layout->beginLayout();
    for (QTextLine line = _layout->createLine(); line.isValid(); line = _layout->createLine()) {
        line.setLineWidth(1e7);  // unwrapped; only line separators end a line
        line.setPosition(QPointF(0, top + baselineInLine - line.ascent()));
        widest = qMax(widest, line.naturalTextWidth());
        top += spacing;
    }
    _layout->endLayout();
    _size = QSizeF(widest, top);
}

int CodeText::offsetAt(const QPointF& point) const {
    return layoutOffsetAt(*_layout, point, _style.lineSpacing(textScale()));
}

void CodeText::setSelectedRange(int start, int end) {
    const TextRange range = TextRange::clamped(start, end, int(_code.size()));
    if (range.start == _selection.start && range.end == _selection.end) return;
    _selection = range;
    update();
}

QSize CodeText::sizeHint() const {
    return {int(std::ceil(_size.width())) + 1, int(std::ceil(_size.height()))};
}

void CodeText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_color);
    _layout->draw(&painter, QPointF(0, 0),
                  selectionFormats(_selection.start, _selection.end, Theme::of(this).colors));
}

}  // namespace vellis
