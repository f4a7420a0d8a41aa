/*
 * Maps points to text offsets and offsets to highlight formats for texts that can be selected. The
 * functions keep no state; ranges are half-open, with the end excluded.
 */
#include "ui/widgets/SelectableText.h"

#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace vellis {

QColor textSelectionFill(const VellisColors& colors) {
    return withAlpha(colors.accent, 0.28);
}

QList<QTextLayout::FormatRange> selectionFormats(int start, int end, const VellisColors& colors) {
    if (start >= end) return {};
    QTextCharFormat format;
    format.setBackground(textSelectionFill(colors));
    return {{start, end - start, format}};
}

int layoutOffsetAt(const QTextLayout& layout, const QPointF& point, double lineSpacing) {
    const int lines = layout.lineCount();
    if (lines == 0 || point.y() < 0) return 0;
    // Rows are found by division, not from the layout's own line positions: at a spacing of 20, y
    // = 45 falls in row 2.
    const int index = lineSpacing > 0 ? int(std::floor(point.y() / lineSpacing)) : 0;
    if (index >= lines) return int(layout.text().size());
    const QTextLine line = layout.lineAt(index);
    if (point.x() <= line.x()) return line.textStart();
    return line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
}

TextRange TextRange::clamped(int start, int end, int length) {
    // Accepts the ends in either order: (7, -2) with length 5 becomes [0, 5). `length` must not be
    // negative.
    const int low = std::clamp(std::min(start, end), 0, length);
    const int high = std::clamp(std::max(start, end), 0, length);
    return {low, high};
}

}  // namespace vellis
