#pragma once

#include "core/text/highlight/WordSet.h"

#include <QList>
#include <QString>

namespace vellis {

// Which scanner walks the code: general-purpose code, or one of the data and markup formats.
enum class Grammar { Code, Json, Yaml, Markup, Stylesheet };

// A quoted literal. Unterminated, it runs to the end of its line (or of the code when it may
// span lines).
struct StringRule {
    QString open;
    QString close;
    QChar escape = QLatin1Char('\\');  // null: none
    bool multiline = false;
    bool doubledCloseEscapes = false;  // "" inside "…" (SQL, verbatim C#)
};

struct BlockComment {
    QString open;
    QString close;
    bool atLineStart = false;  // =begin … =end
};

// Text whose presence speaks for the language; each counts once, with its weight.
struct TellTale {
    QString text;
    int weight;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
};

// Everything one language's lexing needs; the engine holds no knowledge of any language.
struct LanguageTable {
    QString id;
    QStringList aliases;
    Grammar grammar = Grammar::Code;

    WordSet keywords;  // case-insensitive where the language is (SQL)
    WordSet literals;
    WordSet types;
    WordSet builtIns;
    WordSet weakWords;         // classed, but too common across languages to count for relevance
    WordSet functionKeywords;  // the name after one of these is a function's title
    WordSet classKeywords;     // the name after one of these is a type's title

    QStringList lineComments;
    bool hashCommentsAfterBlankOnly = false;  // "#" opens a comment only at line start or after a blank
    QList<BlockComment> blockComments;
    QList<StringRule> strings;  // longest opening first
    WordSet stringPrefixes;     // r"…", b'…', f"…", u8"…"

    QString identifierExtras;        // characters allowed in names besides letters, digits and "_"
    QChar annotationSigil;           // @Override, @decorator
    bool preprocessorLines = false;  // a line starting with "#"
    QChar variableSigil;             // $name, ${name}
    bool symbols = false;            // :name
    bool macros = false;             // name!(…)
    bool hashAttributes = false;     // #[derive(…)]
    bool rawStrings = false;         // R"x(…)x" and r#"…"#
    bool charOrLifetime = false;     // 'a' is a character, 'a alone a lifetime
    QStringList metaMarkers;         // <?php, ?>: meta wherever they stand

    QList<TellTale> tellTales;
};

}  // namespace vellis
