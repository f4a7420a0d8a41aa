#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <memory>

namespace vellis {

// A paragraph laid out the way note text is set: every line one line spacing of the paragraph's
// own style high, its baseline where a plain paragraph puts it, whatever the sizes of the runs.
struct SpacedText {
    QString text;  // hard line breaks already turned into line separators
    QList<QTextLayout::FormatRange> formats;
    QFont font;
    double lineSpacing = 0;

    // Where the baseline of a line sits below the top of that line.
    double baselineInLine() const;
    // Lays the text out at the width; with maxLines >= 0 stops after maxLines + 1 lines, enough
    // to tell whether it fits.
    std::unique_ptr<QTextLayout> layOut(double width, int maxLines = -1) const;
};

// Text layout works in fixed point: wider lines than this overflow it, and no window is wider.
inline constexpr double kWidestLine = 1e6;

// Hard line breaks inside a paragraph are line breaks, not new paragraphs; the length is kept.
QString withLineSeparators(QString text);

}  // namespace vellis
