#pragma once

#include <QString>
#include <QStringList>

namespace vellis {

// A title and the bullet points of a summary answer.
struct ShapedSummary {
    QString title;
    QStringList points;

    bool operator==(const ShapedSummary&) const = default;
};

// Reads a summary answer: bullet lines ("-", "*", "•", "1." or "1)") become points in order;
// the first other line becomes the title through conciseTitle.
ShapedSummary parseSummary(const QString& text);

// Reduces an answer to a short title: its first non-blank line without heading marks, "*" or a
// leading "Title:", cut to its first sentence or its first words when longer than 64 characters.
QString conciseTitle(const QString& text);

}  // namespace vellis
