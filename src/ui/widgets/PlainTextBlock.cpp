/*
 * Wraps and paints plain text with a line height taken from the text style, not from the font's
 * metrics. layoutLines() does the breaking for both heightForWidth() and paintEvent(), so the
 * measured height and the painted lines agree for the same width. It runs afresh on each call;
 * nothing is cached, so the setters only have to ask for a new geometry or a repaint.
 */
#include "ui/widgets/PlainTextBlock.h"

#include "ui/theme/Theme.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vellis {

PlainTextBlock::PlainTextBlock(const QString& text, const TextStyle& style, const QColor& color,
                               QWidget* parent)
    : QWidget(parent), _text(text), _style(style), _color(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text);
}

void PlainTextBlock::setText(const QString& text) {
    _text = text;
    setAccessibleName(text);
    // The text decides how many lines there are, so the parent layout has to ask for the size
    // again; a repaint alone would keep the old height.
    updateGeometry();
    update();
}

void PlainTextBlock::setStyle(const TextStyle& style) {
    _style = style;
    updateGeometry();
    update();
}

void PlainTextBlock::setColor(const QColor& color) {
    _color = color;
    // Colour does not influence line breaks or size, so a repaint is enough.
    update();
}

void PlainTextBlock::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}

double PlainTextBlock::textScale() const {
    return Theme::instance().textScale();
}

QList<PlainTextBlock::Line> PlainTextBlock::layoutLines(double width) const {
    QList<Line> lines;
    const QFont font = _style.font(textScale());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each hard line break starts a new paragraph; the layout itself never reads markup.
    int offset = 0;
    for (const QString& paragraph : _text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line needs a positive width to be filled, also while the widget is still 0 wide.
            line.setLineWidth(qMax(1.0, width));
            // Line positions count from the start of their paragraph; adding `offset` makes them
            // positions in _text, which paintEvent() cuts from.
            lines.append({offset + line.textStart(), line.textLength(), line.naturalTextWidth()});
        }
        layout.endLayout();
        if (paragraph.isEmpty()) lines.append({offset, 0, 0});
        // The extra 1 stands for the '\n' that split() removed: in "ab\ncd" the second paragraph
        // starts at 0 + 2 + 1 = 3.
        offset += paragraph.size() + 1;
    }
    return lines;
}

int PlainTextBlock::heightForWidth(int width) const {
    // A layout asks with its whole cell's width, even when the block is narrower there (a maximum
    // width with an alignment): wrap at the width the block will really get.
    width = qMin(width, maximumWidth());
    const double lineSpacing = _style.lineSpacing(textScale());
    return int(std::ceil(layoutLines(width).size() * lineSpacing));
}

QSize PlainTextBlock::sizeHint() const {
    const QFontMetricsF metrics(_style.font(textScale()));
    double widest = 0;
    for (const QString& paragraph : _text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(paragraph));
    // Rounding up and adding a pixel keeps the longest paragraph from wrapping at its own
    // preferred width.
    const int width = int(std::ceil(widest)) + 1;
    return {width, heightForWidth(width)};
}

QSize PlainTextBlock::minimumSizeHint() const {
    // The width may shrink to nothing because the text can wrap anywhere; one line is the least
    // height.
    return {0, int(std::ceil(_style.lineSpacing(textScale())))};
}

void PlainTextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = _style.font(textScale());
    painter.setFont(font);
    painter.setPen(_color);
    const QFontMetricsF metrics(font);
    const double lineSpacing = _style.lineSpacing(textScale());
    // The extra leading of a tall line height is shared above and below the glyphs.
    const double baselineInLine = (lineSpacing - metrics.height()) / 2 + metrics.ascent();
    double top = 0;
    for (const Line& line : layoutLines(width())) {
        const QString text = _text.mid(line.start, line.length);
        double x = 0;
        if (_alignment & Qt::AlignHCenter) x = (width() - line.width) / 2;
        if (_alignment & Qt::AlignRight) x = width() - line.width;
        painter.drawText(QPointF(x, top + baselineInLine), text);
        top += lineSpacing;
    }
}

}  // namespace vellis
