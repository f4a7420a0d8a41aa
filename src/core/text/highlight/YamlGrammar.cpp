/*
 * Handles YAML a line at a time: indentation, document marker, bullets, comment, then a key if
 * there is one, and lexValue() takes what is left, the key's colon included. lexValue() stops
 * before a line break, which the main loop consumes, so the next line starts over with its
 * indentation.
 */
#include "core/text/highlight/HighlightClasses.h"
#include "core/text/highlight/LexContext.h"

#include "core/text/PatternClasses.h"

namespace vellis {

namespace {

bool endsScalar(char16_t c) {
    // charAt() gives 0 past the end of the code, which stops the scans built on this; the comma
    // and closing brackets end the items of [a, b].
    return c == 0 || isBlank(c) || c == u',' || c == u']' || c == u'}';
}

// Where a plain key that starts at `from` ends: at a ":" followed by a blank or the line's end,
// before any " #". -1 when the line holds no key.
qsizetype plainKeyEnd(const LexContext& lexer, qsizetype from) {
    const qsizetype lineEnd = lexer.lineEnd(from);
    for (qsizetype at = from; at < lineEnd; ++at) {
        const char16_t c = lexer.charAt(at);
        if (c == u'#' && at > from && isBlank(lexer.charAt(at - 1))) return -1;
        // In a:b: 1 the first colon has a b behind it, so the key is a:b.
        if (c == u':' && (at + 1 == lexer.size() || isBlank(lexer.charAt(at + 1)))) return at;
    }
    return -1;
}

bool isNumber(QStringView scalar) {
    bool ok = false;
    // The whole scalar must convert, so 1e3 is a number but 12px, which number() would accept,
    // stays plain.
    static_cast<void>(scalar.toDouble(&ok));
    return ok;
}

// The rest of a line after its key: quoted strings, comments, anchors, tags and scalars.
void lexValue(LexContext& lexer) {
    const WordSet& literals = lexer.table.literals;
    while (!lexer.done() && lexer.peek() != u'\n') {
        const char16_t c = lexer.peek();
        if (lexer.blanks(false) || lexer.lineOrBlockComment() || lexer.quotedString()) continue;
        if ((c == u'&' || c == u'*' || c == u'!') && !endsScalar(lexer.peek(1))) {
            qsizetype end = lexer.pos + 1;
            while (!endsScalar(lexer.charAt(end))) ++end;
            lexer.token(hlclass::type, end);
            continue;
        }
        // Taken before the scalar below, which would be empty at a comma or closing bracket.
        if (QStringView(u"[]{},|>").contains(QChar(c))) {
            lexer.plainTo(lexer.pos + 1);
            continue;
        }
        qsizetype end = lexer.pos;
        while (!endsScalar(lexer.charAt(end))) ++end;
        const QStringView scalar = QStringView(lexer.code).mid(lexer.pos, end - lexer.pos);
        lexer.token(literals.contains(scalar) ? hlclass::literal
                    : isNumber(scalar)        ? hlclass::number
                                              : QString(),
                    end);
    }
}

}  // namespace

// Line by line: indentation, "- " items, a key up to ": ", then the value.
void lexYaml(LexContext& lexer) {
    while (!lexer.done()) {
        if (lexer.peek() == u'\n') {
            lexer.plainTo(lexer.pos + 1);
            continue;
        }
        lexer.blanks(false);
        // Skipping any indentation makes atLineStart() false, so an indented --- is no marker.
        if ((lexer.at(u"---") || lexer.at(u"...")) && lexer.atLineStart() && endsScalar(lexer.peek(3))) {
            lexer.token(hlclass::meta, lexer.pos + 3);
            lexer.relevance += 2;
        }
        // A loop, since bullets can share a line as in - - a; the minus of -5 has no blank behind
        // it and is left to the value.
        while (lexer.peek() == u'-' && (endsScalar(lexer.peek(1)) || lexer.peek(1) == u'\n')) {
            lexer.token(hlclass::bullet, lexer.pos + 1);
            lexer.blanks(false);
        }
        if (lexer.done() || lexer.peek() == u'\n' || lexer.lineOrBlockComment()) continue;
        const char16_t c = lexer.peek();
        if (c == u'"' || c == u'\'') {
            const qsizetype mark = lexer.out.mark();
            lexer.quotedString();
            if (lexer.peek() == u':' && endsScalar(lexer.peek(1))) {
                lexer.out.relabel(mark, hlclass::attr);
                ++lexer.relevance;
            }
        } else if (!QStringView(u"#[{>|&*!%@`").contains(QChar(c))) {
            // Lines opening with a sign from the list above skip this, or {a: 1} would give the
            // key {a.
            const qsizetype keyEnd = plainKeyEnd(lexer, lexer.pos);
            // False for -1 and for a line that opens with its colon, where the key would be empty.
            if (keyEnd > lexer.pos) {
                lexer.token(hlclass::attr, keyEnd);
                ++lexer.relevance;
            }
        }
        lexValue(lexer);
    }
}

}  // namespace vellis
