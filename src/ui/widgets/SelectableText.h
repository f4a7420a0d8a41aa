#pragma once

#include "ui/theme/VellisColors.h"

#include <QList>
#include <QString>
#include <QTextLayout>

class QWidget;

namespace vellis {

// Text that a selection area spanning several views can select: it maps a point to a character
// offset and paints one range as selected. The area owns anchor and focus; the text only answers.
class SelectableText {
public:
    // The characters shown, line breaks as '\n'; offsets index this text.
    virtual QString selectableText() const = 0;
    // The character boundary nearest to a point in the view's own coordinates; a point above the
    // text gives 0 and one below it the end.
    virtual int offsetAt(const QPointF& point) const = 0;
    // Paints [start, end) as selected; an empty range clears it.
    virtual void setSelectedRange(int start, int end) = 0;

protected:
    ~SelectableText() = default;
};

// The fill behind selected text.
QColor textSelectionFill(const VellisColors& colors);

// The selection range as a format for QTextLayout::draw; nothing for an empty range.
QList<QTextLayout::FormatRange> selectionFormats(int start, int end, const VellisColors& colors);

// The offset nearest to a point in a layout whose lines stand one `lineSpacing` apart from 0.
int layoutOffsetAt(const QTextLayout& layout, const QPointF& point, double lineSpacing);

// A selected range kept inside [0, length], start before end.
struct TextRange {
    int start = 0;
    int end = 0;
    bool isEmpty() const { return start >= end; }
    static TextRange clamped(int start, int end, int length);
};

}  // namespace vellis
