/*
 * Walks JSON text once from left to right and emits a leaf per string, number, word or comment,
 * with the rest plain. Only the colon behind a string shows that it is a key, so the loop keeps
 * the string's node index across blanks, relabels that node at a colon and forgets it at anything
 * else.
 */
#include "core/text/highlight/HighlightClasses.h"
#include "core/text/highlight/LexContext.h"

namespace vellis {

// Strings, numbers and literals; a string followed by ":" is a key.
void lexJson(LexContext& lexer) {
    qsizetype keyCandidate = -1;
    while (!lexer.done()) {
        const char16_t c = lexer.peek();
        if (lexer.blanks(true)) continue;
        if (c == u':' && keyCandidate >= 0) {
            lexer.out.relabel(keyCandidate, hlclass::attr);
            ++lexer.relevance;
            keyCandidate = -1;
            lexer.plainTo(lexer.pos + 1);
            continue;
        }
        keyCandidate = -1;
        const qsizetype mark = lexer.out.mark();
        if (lexer.quotedString()) {
            keyCandidate = mark;
            continue;
        }
        if (lexer.lineOrBlockComment()) continue;
        // number() takes no leading sign, so for -12 the scan starts at the 1 and the token still
        // includes the minus.
        if (c == u'-' && isAsciiDigit(lexer.peek(1))) {
            lexer.token(hlclass::number, lexer.numberEnd(lexer.pos + 1));
            continue;
        }
        if (lexer.number()) continue;
        if (isAsciiLetter(c)) {
            const qsizetype end = lexer.identifierEnd(lexer.pos);
            lexer.token(lexer.classifyWord(QStringView(lexer.code).mid(lexer.pos, end - lexer.pos)), end);
            continue;
        }
        lexer.plainTo(lexer.pos + 1);
    }
}

}  // namespace vellis
