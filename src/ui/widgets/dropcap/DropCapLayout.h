#pragma once

#include "ui/theme/TextStyle.h"
#include "ui/widgets/InlineRunLook.h"
#include "ui/widgets/dropcap/SpacedTextLayout.h"

#include <QList>
#include <QString>

#include <functional>

namespace vellis {

// One styled piece of a drop-cap paragraph; a piece with a tap handler is a link that reacts.
struct DropCapSpan {
    QString text;
    RunLook look;
    std::function<void()> onTap;
};

// What a drop-cap paragraph lays out. The plain form is one span in the paragraph's own look
// and trims any white space at the split; the rich form trims only spaces there.
struct DropCapParagraph {
    enum class Form { Plain, Rich };

    Form form = Form::Plain;
    TextStyle style;  // the paragraph's style; the cap is derived from it
    QColor color;     // the paragraph's colour, which the cap takes in both forms
    QList<DropCapSpan> spans;

    static DropCapParagraph plain(const QString& text, const TextStyle& style, const QColor& color);
    static DropCapParagraph rich(const TextStyle& style, const QColor& color, QList<DropCapSpan> spans);

    // The span texts joined.
    QString text() const;
};

// The cap is two text lines high and stands this far from the text beside it.
inline constexpr double kDropCapGap = 10;
inline constexpr int kDropCapLines = 2;
// The split moves back to a word boundary at most this many times.
inline constexpr int kDropCapFitTries = 12;

// The paragraph's style at the size that makes the cap two lines high, line height 1, weight 500.
TextStyle dropCapStyle(const TextStyle& paragraph);

// Everything the painter needs for one width. Positions are in the joined text.
struct DropCapGeometry {
    bool isEmpty = true;  // an empty paragraph shows nothing
    bool hasCap = false;  // false: the whole paragraph is set as ordinary text
    TextStyle capStyle;
    QString cap;  // the first whole character
    double capWidth = 0;
    double capAscent = 0;
    double capTop = 0;  // top of the cap's line box, with the text scale
    double sideWidth = 0;
    qsizetype besideEnd = 0;   // the beside text runs from the end of the cap to here
    qsizetype belowStart = 0;  // the below text runs from here to the end
    QString beside;
    QString below;
    double besideHeight = 0;
    int layouts = 0;  // text layouts this computation performed
};

// Measures the paragraph for the offered width at the text scale. Performs at most
// 3 + kDropCapFitTries text layouts and keeps none of them.
DropCapGeometry computeDropCap(const DropCapParagraph& paragraph, double width, double textScale);

// The pieces of the spans that overlap [from, to) of the joined text, each in its span's look. A
// piece keeps its span's tap handler only when handlers are wanted and it starts where its span
// starts, so the tail of a link cut by the split does not react.
QList<DropCapSpan> sliceSpans(const QList<DropCapSpan>& spans, qsizetype from, qsizetype to,
                              bool withHandlers);

// The text and formats of spans, ready to lay out in the paragraph's base font.
SpacedText spacedTextOf(const QList<DropCapSpan>& spans, const TextStyle& base, double textScale);

}  // namespace vellis
