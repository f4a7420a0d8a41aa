#pragma once

#include "core/text/highlight/Highlighter.h"

#include <QStringList>

namespace vellis {

// Our own highlighter: one linear, table-driven lexer with a table per language. It classes
// keywords, built-ins, literals, types, comments, strings, numbers, definition titles, annotations
// and preprocessor lines, keys and tags of the data and markup formats; names stay unclassed.
// Relevance counts the keywords found plus the language's weighted tell-tales.
class SyntaxHighlighter : public Highlighter {
public:
    // Takes an identifier or one of its aliases ("c#", "js", "py", "yml", …), as written.
    HighlightResult parse(const QString& code, const QString& languageId) const override;

    // The identifiers of every language, without aliases.
    static QStringList languageIds();
    // Every identifier and alias.
    static QStringList allNames();
};

}  // namespace vellis
