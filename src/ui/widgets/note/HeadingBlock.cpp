#include "ui/widgets/note/HeadingBlock.h"

#include "ui/theme/Theme.h"

#include <QPainter>

#include <cmath>

namespace vellis {

HeadingBlock::HeadingBlock(const QString& text, int level, QWidget* parent)
    : QWidget(parent), _text(text), _level(level) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text);
    connect(&Theme::instance(), &Theme::changed, this, &HeadingBlock::applyTheme);
    applyTheme();
}

void HeadingBlock::applyTheme() {
    _look = headingLook(_level, Theme::of(this));
    setContentsMargins(0, int(_look.spaceAbove), 0, int(noteblock::kHeadingSpaceBelow));
    _layout.reset();
    updateGeometry();
    update();
}

double HeadingBlock::lineSpacing() const {
    return _look.style.lineSpacing(Theme::instance().textScale());
}

std::unique_ptr<QTextLayout> HeadingBlock::layoutFor(double width) const {
    QString shown = _text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFont font = _look.style.font(Theme::instance().textScale());
    auto layout = std::make_unique<QTextLayout>(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    const QFontMetricsF metrics(font);
    const double spacing = lineSpacing();
    const double baselineInLine = (spacing - metrics.height()) / 2 + metrics.ascent();
    double top = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(qMax(1.0, width));
        line.setPosition(QPointF(0, top + baselineInLine - line.ascent()));
        top += spacing;
    }
    layout->endLayout();
    return layout;
}

const QTextLayout& HeadingBlock::currentLayout() const {
    const int width = contentsRect().width();
    if (!_layout || _layoutWidth != width) {
        _layout = layoutFor(width);
        _layoutWidth = width;
    }
    return *_layout;
}

int HeadingBlock::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int lines = layoutFor(width - margins.left() - margins.right())->lineCount();
    return int(std::ceil(lines * lineSpacing())) + margins.top() + margins.bottom();
}

QSize HeadingBlock::sizeHint() const {
    const auto unwrapped = layoutFor(1e6);
    double widest = 0;
    for (int i = 0; i < unwrapped->lineCount(); ++i)
        widest = qMax(widest, unwrapped->lineAt(i).naturalTextWidth());
    const QMargins margins = contentsMargins();
    const int width = int(std::ceil(widest)) + 1 + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize HeadingBlock::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {0, int(std::ceil(lineSpacing())) + margins.top() + margins.bottom()};
}

void HeadingBlock::resizeEvent(QResizeEvent* event) {
    _layout.reset();
    QWidget::resizeEvent(event);
}

int HeadingBlock::offsetAt(const QPointF& point) const {
    return layoutOffsetAt(currentLayout(), point - contentsRect().topLeft(), lineSpacing());
}

void HeadingBlock::setSelectedRange(int start, int end) {
    const TextRange range = TextRange::clamped(start, end, int(_text.size()));
    if (range.start == _selection.start && range.end == _selection.end) return;
    _selection = range;
    update();
}

void HeadingBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_look.color);
    currentLayout().draw(&painter, contentsRect().topLeft(),
                         selectionFormats(_selection.start, _selection.end, Theme::of(this).colors));
}

}  // namespace vellis
