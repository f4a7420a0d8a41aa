/*
 * Splits a stylesheet into statements at braces and semicolons, and settles what each one is at
 * its first character outside blanks, comments and strings. Selectors go to selectorPart(),
 * at-rules and declarations to declarationPart(), one piece per turn, and the choice holds until
 * the next brace or semicolon. propertyExpected is shared with declarationPart(), which clears it
 * on the first piece, so a declaration has at most one property name.
 */
#include "core/text/highlight/HighlightClasses.h"
#include "core/text/highlight/LexContext.h"

namespace vellis {

namespace {

bool isCssNameStart(const LexContext& lexer, qsizetype at) {
    const char16_t c = lexer.charAt(at);
    // -webkit-box and --gap start a name, while the minus of -5 is left to the number branch.
    if (c == u'-') return isAsciiLetter(lexer.charAt(at + 1)) || lexer.charAt(at + 1) == u'-';
    return isAsciiLetter(c) || c == u'_' || (c >= 0x80 && QChar(c).isLetter());
}

qsizetype cssNameEnd(const LexContext& lexer, qsizetype from) {
    qsizetype end = from;
    while (end < lexer.size()) {
        const char16_t c = lexer.charAt(end);
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == u'-' || c == u'_' ||
              (c >= 0x80 && QChar(c).isLetter())))
            break;
        ++end;
    }
    return end;
}

// Whether the statement starting here is a nested rule (its selector reaches "{" before ";" or "}").
bool opensRule(const LexContext& lexer) {
    // a:hover { and color: red; begin alike, so only the brace or semicolon at their end tells
    // them apart. Reading ahead moves nothing, and it is done at most once per statement.
    for (qsizetype at = lexer.pos; at < lexer.size(); ++at) {
        const char16_t c = lexer.charAt(at);
        if (c == u'{') return true;
        if (c == u';' || c == u'}') return false;
    }
    return false;
}

void selectorPart(LexContext& lexer) {
    const char16_t c = lexer.peek();
    if ((c == u'.' || c == u'#') && isCssNameStart(lexer, lexer.pos + 1)) {
        lexer.token(c == u'.' ? hlclass::selectorClass : hlclass::selectorId,
                    cssNameEnd(lexer, lexer.pos + 1));
    } else if (c == u':') {
        // Two for ::before, one for :hover.
        const qsizetype nameFrom = lexer.pos + (lexer.peek(1) == u':' ? 2 : 1);
        if (isCssNameStart(lexer, nameFrom))
            lexer.token(hlclass::selectorPseudo, cssNameEnd(lexer, nameFrom));
        else
            lexer.plainTo(lexer.pos + 1);
    } else if (c == u'[') {
        lexer.token(hlclass::selectorAttr, lexer.throughOnLine(lexer.pos, u']'));
    } else if (isCssNameStart(lexer, lexer.pos)) {
        lexer.token(hlclass::selectorTag, cssNameEnd(lexer, lexer.pos));
    } else {
        lexer.plainTo(lexer.pos + 1);
    }
}

// A property name before ":", then values: numbers with units, colours, !important.
void declarationPart(LexContext& lexer, bool& propertyExpected) {
    const char16_t c = lexer.peek();
    if (isCssNameStart(lexer, lexer.pos)) {
        const qsizetype end = cssNameEnd(lexer, lexer.pos);
        // Blanks may stand before the colon, as in color : red. The value red arrives with
        // propertyExpected cleared and stays plain, as does min-width in @media (min-width: 9px).
        const bool isProperty = propertyExpected && lexer.charAt(lexer.blanksEnd(end, true)) == u':';
        if (isProperty) ++lexer.relevance;
        propertyExpected = false;
        lexer.token(isProperty ? hlclass::attribute : QString(), end);
        return;
    }
    propertyExpected = false;
    if (c == u'#' && (isAsciiLetter(lexer.peek(1)) || isAsciiDigit(lexer.peek(1)))) {
        lexer.token(hlclass::number, cssNameEnd(lexer, lexer.pos + 1));
        return;
    }
    if (c == u'!' && isAsciiLetter(lexer.peek(1))) {
        lexer.token(hlclass::keyword, cssNameEnd(lexer, lexer.pos + 1));
        return;
    }
    if ((c == u'-' || c == u'+') && isAsciiDigit(lexer.peek(1)))
        lexer.token(hlclass::number, lexer.numberEnd(lexer.pos + 1));
    else if (!lexer.number()) {
        lexer.plainTo(lexer.pos + 1);
        return;
    }
    // numberEnd() stops at a percent sign, so 50% becomes two number leaves.
    if (lexer.peek() == u'%') lexer.token(hlclass::number, lexer.pos + 1);
}

}  // namespace

// Selectors outside blocks and in nested rules; properties and values inside blocks.
void lexStylesheet(LexContext& lexer) {
    enum class Statement { Selector, Declaration, AtRule };
    int depth = 0;
    bool statementStart = true;
    Statement statement = Statement::Selector;
    bool propertyExpected = false;
    while (!lexer.done()) {
        const char16_t c = lexer.peek();
        if (lexer.blanks(true) || lexer.lineOrBlockComment() || lexer.quotedString()) continue;
        if (c == u'{' || c == u'}' || c == u';') {
            if (c == u'{') {
                ++depth;
                ++lexer.relevance;
            } else if (c == u'}') {
                // A stray closing brace must not push depth below 0, or declarations in the next
                // block would be at depth 0 and read as selectors.
                depth = qMax(0, depth - 1);
            }
            statementStart = true;
            lexer.plainTo(lexer.pos + 1);
            continue;
        }
        if (statementStart) {
            statementStart = false;
            // At depth 0 everything but an at-rule is a selector. In @media print { .a { color:
            // red } } the depth is 1 at .a, which opensRule() finds to be a selector, and 2 at
            // color, where the closing brace comes first and makes it a declaration.
            statement = c == u'@'                        ? Statement::AtRule
                        : depth == 0 || opensRule(lexer) ? Statement::Selector
                                                         : Statement::Declaration;
            propertyExpected = statement == Statement::Declaration;
        }
        if (c == u'@' && isCssNameStart(lexer, lexer.pos + 1)) {
            lexer.token(hlclass::keyword, cssNameEnd(lexer, lexer.pos + 1));
            continue;
        }
        if (statement == Statement::Selector)
            selectorPart(lexer);
        else
            declarationPart(lexer, propertyExpected);
    }
}

}  // namespace vellis
