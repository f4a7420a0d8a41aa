#pragma once

#include <QString>

namespace vellis::editortexts {

inline const QString save = QStringLiteral("Save");
inline const QString titleHint = QStringLiteral("Title");
inline const QString bodyHint =
    QStringLiteral("Start writing…\n\nUse #, ##, ### for headings, - or 1. for lists.");
inline const QString untitled = QStringLiteral("Untitled");
inline const QString defaultNotebook = QStringLiteral("Notes");
inline const QString allNotebooks = QStringLiteral("all");
inline const QString formatting = QStringLiteral("FORMATTING");
inline const QString saveFailed = QStringLiteral("Could not save the note.");
inline const QString noteGone = QStringLiteral("This note no longer exists.");

struct FormattingRow {
    const char* syntax;
    const char* meaning;
};

// The cheat sheet, in its order: the Markdown the note store reads.
inline constexpr FormattingRow formattingRows[] = {
    {"# Heading", "Large heading"},
    {"## Heading", "Section heading"},
    {"### Heading", "Small heading"},
    {"**bold**", "Bold"},
    {"*italic*", "Italic"},
    {"`code`", "Inline code"},
    {"[text](https://url)", "Link"},
    {"- item", "Bullet list"},
    {"- [ ] task", "Checkbox (- [x] when done)"},
    {"1. item", "Numbered list"},
    {"> quote", "Block quote"},
    {"``` … ```", "Code block (fences on their own lines)"},
    {"---", "Divider"},
};

}  // namespace vellis::editortexts
