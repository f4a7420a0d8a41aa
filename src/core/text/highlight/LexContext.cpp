/*
 * Scans one token at a time at a shared position. The End methods only look ahead and return an
 * index; the token methods test for their kind at pos and, on a match, pass that index to token(),
 * which stores the text in out and moves pos. A failed test leaves pos alone, so a grammar can try
 * one kind after another. Relevance grows as words are classified, and finish() adds the
 * tell-tales and gives up the nodes.
 */
#include "core/text/highlight/LexContext.h"

#include "core/text/PatternClasses.h"
#include "core/text/highlight/HighlightClasses.h"

namespace vellis {

bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

namespace {

bool isHexDigit(char16_t c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

bool LexContext::startsAt(qsizetype at, QStringView text) const {
    return at >= 0 && code.size() - at >= text.size() && QStringView(code).mid(at, text.size()) == text;
}

qsizetype LexContext::lineEnd(qsizetype from) const {
    const qsizetype end = code.indexOf(QLatin1Char('\n'), from);
    return end < 0 ? code.size() : end;
}

qsizetype LexContext::throughOnLine(qsizetype from, char16_t close) const {
    for (qsizetype at = from; at < code.size(); ++at) {
        if (code[at] == close) return at + 1;
        if (code[at] == u'\n') return at;
    }
    return code.size();
}

bool LexContext::afterBlankOrLineStart() const {
    return pos == 0 || isBlank(charAt(pos - 1));
}

void LexContext::token(const QString& className, qsizetype end) {
    // The lower bound makes a scan advance even when end equals pos; the upper one absorbs an end
    // past the code. pos must still be before the end here, or the two bounds cross.
    end = qBound(pos + 1, end, code.size());
    out.leaf(className, QStringView(code).mid(pos, end - pos));
    pos = end;
}

bool LexContext::isIdentifierStart(char16_t c) const {
    if (isAsciiLetter(c) || c == u'_') return true;
    if (c < 0x80) return table.identifierExtras.contains(QChar(c)) && !isAsciiDigit(c);
    return QChar(c).isLetter();
}

bool LexContext::isIdentifierPart(char16_t c) const {
    return isIdentifierStart(c) || isAsciiDigit(c);
}

qsizetype LexContext::identifierEnd(qsizetype from) const {
    qsizetype end = from;
    while (end < code.size() && isIdentifierPart(code[end].unicode())) ++end;
    return end;
}

qsizetype LexContext::numberEnd(qsizetype from) const {
    // From 0, 1.5e-3f ends at 7: digits to 1, fraction to 3, exponent to 6, suffix to 7. A dot
    // counts only with a digit behind it and an e only with a digit or a signed digit, so 1..5
    // stops at 1 and 2em takes em as its unit.
    qsizetype end = from;
    const auto skip = [&](auto accepts) {
        while (end < code.size() && (accepts(code[end].unicode()) || code[end] == u'_')) ++end;
    };
    const char16_t radix = charAt(from + 1);
    if (charAt(from) == u'0' && (radix == u'x' || radix == u'X')) {
        end += 2;
        skip(isHexDigit);
    } else if (charAt(from) == u'0' && (radix == u'b' || radix == u'B' || radix == u'o' || radix == u'O')) {
        end += 2;
        skip(isAsciiDigit);
    } else {
        skip(isAsciiDigit);
        if (charAt(end) == u'.' && isAsciiDigit(charAt(end + 1))) {
            ++end;
            skip(isAsciiDigit);
        }
        const char16_t sign = charAt(end + 1);
        if ((charAt(end) == u'e' || charAt(end) == u'E') &&
            (isAsciiDigit(sign) || ((sign == u'+' || sign == u'-') && isAsciiDigit(charAt(end + 2))))) {
            end += 2;
            skip(isAsciiDigit);
        }
    }
    // Type suffixes and units: 10L, 2.5f, 1u32, 12px.
    while (end < code.size() && (isAsciiLetter(code[end].unicode()) || isAsciiDigit(code[end].unicode())))
        ++end;
    return end;
}

qsizetype LexContext::stringEnd(const StringRule& rule, qsizetype at) const {
    while (at < code.size()) {
        const QChar c = code[at];
        // Tested before the closing quote, so an escaped quote does not end the string. An escape
        // before a line break skips the break too, even in a single-line string.
        if (!rule.escape.isNull() && c == rule.escape) {
            at += 2;
            continue;
        }
        if (startsAt(at, rule.close)) {
            // In 'it''s' the pair is stepped over as content and the last quote closes.
            if (rule.doubledCloseEscapes && startsAt(at + rule.close.size(), rule.close)) {
                at += 2 * rule.close.size();
                continue;
            }
            return at + rule.close.size();
        }
        if (!rule.multiline && c == u'\n') return at;
        ++at;
    }
    return code.size();
}

qsizetype LexContext::blanksEnd(qsizetype from, bool acrossLines) const {
    qsizetype end = from;
    while (end < code.size() && isBlank(code[end].unicode()) && (acrossLines || code[end] != u'\n')) ++end;
    return end;
}

bool LexContext::lineOrBlockComment() {
    for (const QString& opener : table.lineComments) {
        if (!at(opener)) continue;
        if (opener == u"#" && table.hashCommentsAfterBlankOnly && !afterBlankOrLineStart()) continue;
        token(hlclass::comment, lineEnd(pos));
        return true;
    }
    for (const BlockComment& comment : table.blockComments) {
        if (!at(comment.open) || (comment.atLineStart && !atLineStart())) continue;
        // The search starts behind the opener, so the opener cannot supply part of its own close;
        // with no close found the comment takes the rest of the code.
        const qsizetype close = code.indexOf(comment.close, pos + comment.open.size());
        token(hlclass::comment, close < 0 ? code.size() : close + comment.close.size());
        return true;
    }
    return false;
}

bool LexContext::quotedString(qsizetype prefixLength) {
    // The first matching rule wins: if a single quote mark came before a triple one, the triple
    // opener would be read as an empty string.
    for (const StringRule& rule : table.strings) {
        if (!startsAt(pos + prefixLength, rule.open)) continue;
        token(hlclass::string, stringEnd(rule, pos + prefixLength + rule.open.size()));
        return true;
    }
    return false;
}

bool LexContext::number() {
    const char16_t c = peek();
    if (!isAsciiDigit(c) && !(c == u'.' && isAsciiDigit(peek(1)))) return false;
    // The 2 in x2 belongs to the name.
    if (pos > 0 && isIdentifierPart(charAt(pos - 1))) return false;
    token(hlclass::number, c == u'.' ? numberEnd(pos + 1) : numberEnd(pos));
    return true;
}

bool LexContext::blanks(bool acrossLines) {
    const qsizetype end = blanksEnd(pos, acrossLines);
    if (end == pos) return false;
    plainTo(end);
    return true;
}

const QString& LexContext::classifyWord(QStringView word) {
    static const QString none;
    const QString* className = &none;
    // The first list that holds the word decides its class. Literals return at once and so add no
    // relevance.
    if (table.keywords.contains(word))
        className = &hlclass::keyword;
    else if (table.literals.contains(word))
        return hlclass::literal;
    else if (table.types.contains(word))
        className = &hlclass::type;
    else if (table.builtIns.contains(word))
        className = &hlclass::builtIn;
    if (!className->isEmpty() && !table.weakWords.contains(word)) ++relevance;
    return *className;
}

void LexContext::countTellTales() {
    for (const TellTale& tell : table.tellTales)
        if (code.contains(tell.text, tell.caseSensitivity)) relevance += tell.weight;
}

HighlightResult LexContext::finish() {
    countTellTales();
    // take() moves the nodes out and the tell-tales are added on each call, so a context is to be
    // finished once.
    return {relevance, out.take()};
}

}  // namespace vellis
