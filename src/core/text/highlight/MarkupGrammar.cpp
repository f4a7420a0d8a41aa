/*
 * Cuts markup at each < and &. A < gets its reading from the characters after it: comment,
 * character data, processing instruction and declaration each run to their closing text, a letter
 * starts a tag, and any other < stays plain. Inside a tag the name comes first, then attributes
 * and values until the tag closes, another one opens or the code ends; the nodes are then wrapped
 * and add one point of relevance.
 */
#include "core/text/highlight/HighlightClasses.h"
#include "core/text/highlight/LexContext.h"

#include "core/text/PatternClasses.h"

namespace vellis {

namespace {

bool isNameChar(char16_t c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c == u':' || c == u'.' || c == u'-' ||
           (c >= 0x80 && QChar(c).isLetterOrNumber());
}

// From `open` to the end of `close`, or to the end of the code.
void delimited(LexContext& lexer, const QString& className, qsizetype contentFrom, QStringView close) {
    // contentFrom lies behind the opener, so in <!--> the opening dashes are not reused for the
    // close.
    const qsizetype end = lexer.code.indexOf(close, contentFrom);
    lexer.token(className, end < 0 ? lexer.size() : end + close.size());
}

// <name attr="value" …> or </name>, as one "tag" node.
void tag(LexContext& lexer) {
    const qsizetype mark = lexer.out.mark();
    lexer.plainTo(lexer.pos + (lexer.peek(1) == u'/' ? 2 : 1));
    // lexMarkup() calls this only with a letter after the opening, so the name is never empty;
    // token() would otherwise take a character that is not part of it.
    qsizetype nameEnd = lexer.pos;
    while (isNameChar(lexer.charAt(nameEnd))) ++nameEnd;
    lexer.token(hlclass::name, nameEnd);
    bool valueExpected = false;
    while (!lexer.done()) {
        const char16_t c = lexer.peek();
        if (c == u'>' || (c == u'/' && lexer.peek(1) == u'>')) {
            lexer.plainTo(lexer.pos + (c == u'>' ? 1 : 2));
            break;
        }
        if (c == u'<') break;  // an unclosed tag ends where the next one starts
        if (lexer.blanks(true)) continue;
        if (c == u'=') {
            // The next word is a value: in a=b c, b becomes a string and c an attribute again.
            valueExpected = true;
            lexer.plainTo(lexer.pos + 1);
            continue;
        }
        if (lexer.quotedString()) {
            valueExpected = false;
            continue;
        }
        qsizetype end = lexer.pos;
        while (end < lexer.size() && !isBlank(lexer.charAt(end)) &&
               !QStringView(u"=/><\"'").contains(lexer.code[end]))
            ++end;
        // A lone slash, or a quote the table has no rule for, ends the word before it starts;
        // taking it as plain text keeps the loop moving.
        if (end == lexer.pos) {
            lexer.plainTo(lexer.pos + 1);
            continue;
        }
        lexer.token(valueExpected ? hlclass::string : hlclass::attr, end);
        valueExpected = false;
    }
    lexer.out.wrap(mark, hlclass::tag);
    ++lexer.relevance;
}

}  // namespace

// Tags with their names, attributes and values; comments, declarations, entities; text plain.
void lexMarkup(LexContext& lexer) {
    while (!lexer.done()) {
        const char16_t c = lexer.peek();
        if (c == u'<') {
            if (lexer.at(u"<!--")) {
                delimited(lexer, hlclass::comment, lexer.pos + 4, u"-->");
            } else if (lexer.at(u"<![CDATA[")) {
                delimited(lexer, hlclass::string, lexer.pos + 9, u"]]>");
            } else if (lexer.at(u"<?")) {
                delimited(lexer, hlclass::meta, lexer.pos + 2, u"?>");
            } else if (lexer.peek(1) == u'!' && isAsciiLetter(lexer.peek(2))) {
                delimited(lexer, hlclass::meta, lexer.pos + 2, u">");
            } else if (isAsciiLetter(lexer.peek(1)) ||
                       (lexer.peek(1) == u'/' && isAsciiLetter(lexer.peek(2)))) {
                tag(lexer);
            } else {
                lexer.plainTo(lexer.pos + 1);
            }
            continue;
        }
        if (c == u'&') {
            // &amp; stops at the semicolon and gives a symbol of five characters. Without a
            // semicolon after at most 11 characters, as in a & b, only the & is taken, as plain
            // text, and the rest is read again.
            qsizetype end = lexer.pos + 1;
            while (end < lexer.pos + 12 && (isAsciiLetter(lexer.charAt(end)) ||
                                            isAsciiDigit(lexer.charAt(end)) || lexer.charAt(end) == u'#'))
                ++end;
            lexer.token(lexer.charAt(end) == u';' && end > lexer.pos + 1 ? hlclass::symbol : QString(),
                        lexer.charAt(end) == u';' ? end + 1 : lexer.pos + 1);
            continue;
        }
        qsizetype end = lexer.pos;
        while (end < lexer.size() && lexer.charAt(end) != u'<' && lexer.charAt(end) != u'&') ++end;
        lexer.plainTo(end);
    }
}

}  // namespace vellis
