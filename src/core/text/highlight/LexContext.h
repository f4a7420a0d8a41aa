#pragma once

#include "core/text/highlight/HighlightNode.h"
#include "core/text/highlight/LanguageTable.h"
#include "core/text/highlight/NodeBuilder.h"

namespace vellis {

// The state of one parse and the scanning steps the grammars share. Every step consumes at least
// one character and looks ahead by a bounded amount or over text it then consumes, so a parse is
// linear in the length of the code and nothing is ever scanned backwards.
class LexContext {
public:
    LexContext(const QString& code, const LanguageTable& table) : code(code), table(table) {}

    const QString& code;
    const LanguageTable& table;
    NodeBuilder out;
    int relevance = 0;
    qsizetype pos = 0;

    qsizetype size() const { return code.size(); }
    bool done() const { return pos >= code.size(); }
    char16_t peek(qsizetype ahead = 0) const { return charAt(pos + ahead); }
    char16_t charAt(qsizetype at) const { return at >= 0 && at < code.size() ? code[at].unicode() : 0; }
    bool at(QStringView text) const { return startsAt(pos, text); }
    bool startsAt(qsizetype at, QStringView text) const;
    qsizetype lineEnd(qsizetype from) const;
    // Just past the first `close` from `from` on, or the line's end when the line has none.
    qsizetype throughOnLine(qsizetype from, char16_t close) const;
    bool atLineStart() const { return pos == 0 || charAt(pos - 1) == u'\n'; }
    bool afterBlankOrLineStart() const;

    // Makes code[pos, end) as a leaf of the class (plain when empty) and moves past it.
    void token(const QString& className, qsizetype end);
    void plainTo(qsizetype end) { token(QString(), end); }

    bool isIdentifierStart(char16_t c) const;
    bool isIdentifierPart(char16_t c) const;
    qsizetype identifierEnd(qsizetype from) const;
    qsizetype numberEnd(qsizetype from) const;
    qsizetype stringEnd(const StringRule& rule, qsizetype contentFrom) const;
    qsizetype blanksEnd(qsizetype from, bool acrossLines) const;

    // Each consumes one token of its kind at pos and says whether there was one.
    bool lineOrBlockComment();
    bool quotedString(qsizetype prefixLength = 0);
    bool number();
    bool blanks(bool acrossLines);

    // The class of a word from the table's word lists (empty when none), counting its relevance.
    const QString& classifyWord(QStringView word);
    void countTellTales();

    HighlightResult finish();
};

// The scanners, one per grammar.
void lexCode(LexContext& lexer);
void lexJson(LexContext& lexer);
void lexYaml(LexContext& lexer);
void lexMarkup(LexContext& lexer);
void lexStylesheet(LexContext& lexer);

bool isAsciiDigit(char16_t c);
bool isAsciiLetter(char16_t c);

}  // namespace vellis
