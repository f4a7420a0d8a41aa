#include "ui/widgets/WrappedTextLayout.h"

#include <QFontMetricsF>
#include <QTextOption>

namespace vellis {

std::unique_ptr<QTextLayout> wrappedTextLayout(const QString& text, const QFont& font, double lineSpacing,
                                               double width, const QList<QTextLayout::FormatRange>& formats) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    const QFontMetricsF metrics(font);
    const double baselineInLine = (lineSpacing - metrics.height()) / 2 + metrics.ascent();
    double top = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(qMax(1.0, width));
        line.setPosition(QPointF(0, top + baselineInLine - line.ascent()));
        top += lineSpacing;
    }
    layout->endLayout();
    return layout;
}

}  // namespace vellis
