#include "core/text/highlight/HighlightClasses.h"
#include "core/text/highlight/LexContext.h"

#include "core/text/PatternClasses.h"

#include <bitset>
#include <optional>
#include <utility>

namespace vellis {

namespace {

// A definition keyword waiting for the name it defines: `def`, blanks, then the title.
struct PendingTitle {
    qsizetype mark;
    const QString* wrapperClass;
};

// "#" to the end of the line; a backslash before the line break carries the line on.
qsizetype preprocessorEnd(const LexContext& lexer) {
    qsizetype end = lexer.lineEnd(lexer.pos);
    while (end < lexer.size() && end > 0 && lexer.charAt(end - 1) == u'\\') end = lexer.lineEnd(end + 1);
    return end;
}

// #[attribute] or #![attribute], up to the first "]" on the line.
bool hashAttribute(LexContext& lexer) {
    if (!lexer.at(u"#[") && !lexer.at(u"#![")) return false;
    lexer.token(hlclass::meta, lexer.throughOnLine(lexer.pos, u']'));
    return true;
}

// r"…", r#"…"#, br"…" (Rust) and R"delimiter(…)delimiter" with its u8R, LR, uR, UR forms (C++).
bool rawString(LexContext& lexer, QStringView word, qsizetype wordEnd) {
    if ((word == u"r" || word == u"br") && (lexer.charAt(wordEnd) == u'"' || lexer.charAt(wordEnd) == u'#')) {
        qsizetype quote = wordEnd;
        while (lexer.charAt(quote) == u'#') ++quote;
        if (lexer.charAt(quote) != u'"') return false;
        const QString closing = u'"' + QString(quote - wordEnd, QLatin1Char('#'));
        const qsizetype close = lexer.code.indexOf(closing, quote + 1);
        lexer.token(hlclass::string, close < 0 ? lexer.size() : close + closing.size());
        return true;
    }
    if ((word == u"R" || word == u"u8R" || word == u"LR" || word == u"uR" || word == u"UR") &&
        lexer.charAt(wordEnd) == u'"') {
        // The delimiter is at most 16 characters.
        qsizetype open = wordEnd + 1;
        while (open < lexer.size() && open <= wordEnd + 17 && lexer.charAt(open) != u'(') ++open;
        if (lexer.charAt(open) != u'(') return false;
        const QString closing = u')' + lexer.code.mid(wordEnd + 1, open - wordEnd - 1) + u'"';
        const qsizetype close = lexer.code.indexOf(closing, open + 1);
        lexer.token(hlclass::string, close < 0 ? lexer.size() : close + closing.size());
        return true;
    }
    return false;
}

// 'a' and '\n' are characters; 'a alone is a lifetime or label and stays plain.
bool charOrLifetime(LexContext& lexer) {
    if (lexer.peek() != u'\'') return false;
    qsizetype close = -1;
    if (lexer.peek(1) == u'\\') {
        for (qsizetype at = lexer.pos + 3; at <= lexer.pos + 12 && lexer.charAt(at) != u'\n'; ++at)
            if (lexer.charAt(at) == u'\'') {
                close = at;
                break;
            }
    } else if (lexer.peek(2) == u'\'' && lexer.peek(1) != u'\n') {
        close = lexer.pos + 2;
    } else if (QChar::isHighSurrogate(lexer.peek(1)) && lexer.peek(3) == u'\'') {
        close = lexer.pos + 3;
    }
    if (close < 0) {
        lexer.plainTo(lexer.pos + 1);
        return true;
    }
    lexer.token(hlclass::string, close + 1);
    return true;
}

// $name, ${name}, $1, $@; a lone "$" stays plain.
void variable(LexContext& lexer) {
    const char16_t next = lexer.peek(1);
    if (next == u'{') {
        lexer.token(hlclass::variable, lexer.throughOnLine(lexer.pos, u'}'));
    } else if (lexer.isIdentifierStart(next)) {
        lexer.token(hlclass::variable, lexer.identifierEnd(lexer.pos + 1));
    } else if (isAsciiDigit(next) || QStringView(u"@?#$!*-").contains(QChar(next))) {
        lexer.token(hlclass::variable, lexer.pos + 2);
    } else {
        lexer.plainTo(lexer.pos + 1);
    }
}

bool metaMarker(LexContext& lexer) {
    for (const QString& marker : lexer.table.metaMarkers) {
        if (lexer.at(marker)) {
            lexer.token(hlclass::meta, lexer.pos + marker.size());
            return true;
        }
    }
    return false;
}

// The ASCII characters that can begin a token of the table; a run of any others is plain text
// and is taken in one step.
std::bitset<128> tokenStarts(const LexContext& lexer) {
    const LanguageTable& table = lexer.table;
    std::bitset<128> starts;
    const auto add = [&starts](QChar c) {
        if (c.unicode() < 128) starts.set(c.unicode());
    };
    for (const QString& opener : table.lineComments) add(opener.front());
    for (const BlockComment& comment : table.blockComments) add(comment.open.front());
    for (const StringRule& rule : table.strings) add(rule.open.front());
    for (const QString& marker : table.metaMarkers) add(marker.front());
    add(table.annotationSigil);
    add(table.variableSigil);
    for (const char16_t c : u"#:'.0123456789\n") add(QChar(c));
    for (char16_t c = 0; c < 128; ++c)
        if (lexer.isIdentifierStart(c) || isBlank(c)) starts.set(c);
    return starts;
}

}  // namespace

void lexCode(LexContext& lexer) {
    const LanguageTable& table = lexer.table;
    const bool hashComments = table.lineComments.contains(QStringLiteral("#"));
    const std::bitset<128> starts = tokenStarts(lexer);
    std::optional<PendingTitle> pending;
    bool onlyBlanksBefore = true;  // on this line
    while (!lexer.done()) {
        const char16_t c = lexer.peek();
        if (c == u'\n') {
            pending.reset();
            onlyBlanksBefore = true;
            lexer.plainTo(lexer.pos + 1);
            continue;
        }
        if (lexer.blanks(false)) continue;
        const bool firstOnLine = std::exchange(onlyBlanksBefore, false);

        if (lexer.pos == 0 && hashComments && lexer.at(u"#!")) {
            lexer.token(hlclass::meta, lexer.lineEnd(0));
            continue;
        }
        if (table.hashAttributes && hashAttribute(lexer)) {
            pending.reset();
            continue;
        }
        if (table.preprocessorLines && c == u'#' && firstOnLine) {
            pending.reset();
            lexer.token(hlclass::meta, preprocessorEnd(lexer));
            continue;
        }
        if (metaMarker(lexer) || lexer.lineOrBlockComment() || lexer.quotedString() || lexer.number()) {
            pending.reset();
            continue;
        }
        if (table.charOrLifetime && charOrLifetime(lexer)) {
            pending.reset();
            continue;
        }
        if (!table.annotationSigil.isNull() && c == table.annotationSigil &&
            lexer.isIdentifierStart(lexer.peek(1))) {
            pending.reset();
            lexer.token(hlclass::meta, lexer.identifierEnd(lexer.pos + 1));
            continue;
        }
        if (!table.variableSigil.isNull() && c == table.variableSigil) {
            pending.reset();
            variable(lexer);
            continue;
        }
        if (table.symbols && c == u':' && lexer.isIdentifierStart(lexer.peek(1)) &&
            !(lexer.pos > 0 &&
              (lexer.charAt(lexer.pos - 1) == u':' || lexer.isIdentifierPart(lexer.charAt(lexer.pos - 1))))) {
            pending.reset();
            lexer.token(hlclass::symbol, lexer.identifierEnd(lexer.pos + 1));
            continue;
        }
        if (!lexer.isIdentifierStart(c)) {
            pending.reset();
            qsizetype end = lexer.pos + 1;
            while (end < lexer.size() && lexer.charAt(end) < 128 && !starts.test(lexer.charAt(end))) ++end;
            lexer.plainTo(end);
            continue;
        }

        const qsizetype wordEnd = lexer.identifierEnd(lexer.pos);
        const QStringView word = QStringView(lexer.code).mid(lexer.pos, wordEnd - lexer.pos);
        if (table.rawStrings && rawString(lexer, word, wordEnd)) {
            pending.reset();
            continue;
        }
        if (table.stringPrefixes.contains(word) && lexer.quotedString(word.size())) {
            pending.reset();
            continue;
        }
        if (table.macros && lexer.charAt(wordEnd) == u'!' && lexer.charAt(wordEnd + 1) != u'=') {
            pending.reset();
            lexer.token(hlclass::builtIn, wordEnd + 1);
            continue;
        }
        if (pending && !table.keywords.contains(word)) {
            lexer.token(hlclass::title, wordEnd);
            lexer.out.wrap(pending->mark, *pending->wrapperClass);
            pending.reset();
            continue;
        }
        pending.reset();
        const QString& className = lexer.classifyWord(word);
        if (table.functionKeywords.contains(word))
            pending = PendingTitle{lexer.out.mark(), &hlclass::function};
        else if (table.classKeywords.contains(word))
            pending = PendingTitle{lexer.out.mark(), &hlclass::classDefinition};
        lexer.token(className, wordEnd);
    }
}

}  // namespace vellis
