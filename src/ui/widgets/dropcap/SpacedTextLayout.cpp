/*
 * Sets text at a fixed line pitch by placing each line by hand instead of using the layout's own
 * line heights.
 */
#include "ui/widgets/dropcap/SpacedTextLayout.h"

#include <QFontMetricsF>

namespace vellis {

double SpacedText::baselineInLine() const {
    const QFontMetricsF metrics(font);
    // The extra leading of a tall line height is shared above and below the glyphs.
    return (lineSpacing - metrics.height()) / 2 + metrics.ascent();
}

std::unique_ptr<QTextLayout> SpacedText::layOut(double width, int maxLines) const {
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(option);
    const double lineWidth = qBound(1.0, width, kWidestLine);
    const double baseline = baselineInLine();
    double top = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(lineWidth);
        // A line's ascent grows with its tallest run, so subtracting it keeps the baselines evenly
        // spaced: top 24, baseline 18 and ascent 15 put the line at y 27.
        line.setPosition(QPointF(0, top + baseline - line.ascent()));
        top += lineSpacing;
        if (maxLines >= 0 && layout->lineCount() > maxLines) break;
    }
    layout->endLayout();
    return layout;
}

QString withLineSeparators(QString text) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

}  // namespace vellis
