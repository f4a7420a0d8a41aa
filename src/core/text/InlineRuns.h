#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vellis {

// How a run's look departs from the paragraph's base style. Inline code never holds other marks
// (its text is kept verbatim), so a set of flags describes every nesting.
struct InlineStyle {
    bool bold = false;    // weight 700
    bool italic = false;  // made italic
    bool code = false;    // the inline-code style

    bool operator==(const InlineStyle&) const = default;
};

// One run of marked-up text. A run with a link is drawn in the link style and opens the link
// when tapped; its text is plain text, never markup.
struct StyledRun {
    QString text;
    InlineStyle style;
    std::optional<QString> link;

    bool operator==(const StyledRun&) const = default;
};

// The runs of a paragraph, list or quote text: bold, italic, inline code, bracket links and bare
// web addresses, with "&nbsp;" as the one character entity. Any text gives runs whose texts,
// joined, are the text without its marks.
QList<StyledRun> parseInlineRuns(const QString& text);

// Whether the text holds anything parseInlineRuns would style or decode.
bool hasInlineMarkup(const QString& text);

// Every "&nbsp;" as a no-break space; no other entity is decoded.
QString decodeEntities(const QString& text);

}  // namespace vellis
