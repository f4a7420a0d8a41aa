#pragma once

#include "ui/theme/VellisColors.h"

#include <QList>
#include <QRect>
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

// A widget standing for a sequence of selectable texts in reading order, of which only some have
// a view at a time (the rest are built when they come into sight). A selection area treats each
// text as one of its own, so a selection may start and end in texts that have no view, and
// copying still gives every text between.
class SelectableTextRun {
public:
    virtual int selectableCount() const = 0;
    virtual QString selectableTextAt(int index) const = 0;
    // The view of that text, or null while it has none.
    virtual SelectableText* selectableViewAt(int index) const = 0;
    // Where the text stands (or is expected to stand) in the run widget's coordinates.
    virtual QRect selectableFrameAt(int index) const = 0;

protected:
    ~SelectableTextRun() = default;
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
