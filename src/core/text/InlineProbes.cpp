#include "core/text/InlineProbes.h"

#include "core/text/PatternClasses.h"

#include <QRegularExpression>

namespace vellis {

namespace {

// Compiled before first use, so that matching later only reads the object.
QRegularExpression compiled(const QString& pattern) {
    QRegularExpression expression(pattern);
    expression.optimize();
    Q_ASSERT(expression.isValid());
    return expression;
}

const QRegularExpression& probePattern(int probe) {
    static const QRegularExpression patterns[] = {
        QRegularExpression(),  // the link probe scans by hand, see firstLink
        compiled(QStringLiteral("`([^`]+)`")),
        compiled(QStringLiteral("\\*\\*(%1+?)\\*\\*").arg(kNotLineBreak)),
        compiled(QStringLiteral("\\*([^*]+?)\\*")),
        compiled(QStringLiteral("(?<![A-Za-z0-9_])_(?=[^%1])([^_]+?)(?<=[^%1])_(?![A-Za-z0-9_])")
                     .arg(kBlankClass)),
        // Letters spelled in both cases: a caseless PCRE pattern would also take "ſ" for "s".
        compiled(QStringLiteral("(?<![A-Za-z0-9_@/.])((?:[Hh][Tt][Tt][Pp][Ss]?://|[Ww][Ww][Ww]\\.)[^%1<>]+)")
                     .arg(kBlankClass)),
    };
    return patterns[probe];
}

bool startsWithAt(QStringView text, qsizetype at, QStringView prefix) {
    return text.size() - at >= prefix.size() && text.mid(at, prefix.size()) == prefix;
}

// The first match of \[([^\]]+)\]\((https?://[^\s)]+)\) in one linear pass. A backtracking engine
// tries every "[" and rescans the same label and address each time, which is quadratic on a long
// run of "[" or of nested "(http://" (PCRE's JIT happens to avoid it, its interpreter does not).
// Every "[" between two "]" shares the same closing "]" and the same tail, so only the first "["
// after each "]" can start a match, and an address run that ended without ")" ends there for every
// later start inside it.
std::optional<ProbeMatch> firstLink(QStringView text) {
    const qsizetype size = text.size();
    qsizetype open = -1;
    qsizetype runFrom = -1, runEnd = -1;  // the last address run scanned: [runFrom, runEnd)
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'[') {
            if (open < 0) open = i;
            continue;
        }
        if (c != u']') continue;
        const qsizetype labelOpen = open;
        open = -1;
        if (labelOpen < 0 || i - labelOpen < 2 || i + 1 >= size || text[i + 1] != u'(') continue;
        const qsizetype addressFrom = i + 2;
        qsizetype address = addressFrom;
        if (startsWithAt(text, address, u"https://"))
            address += 8;
        else if (startsWithAt(text, address, u"http://"))
            address += 7;
        else
            continue;
        qsizetype end;
        if (runFrom >= 0 && address >= runFrom && address <= runEnd) {
            end = runEnd;
        } else {
            end = address;
            while (end < size && text[end] != u')' && !isBlank(text[end].unicode())) ++end;
            runFrom = address;
            runEnd = end;
        }
        if (end == address || end >= size || text[end] != u')') continue;
        return ProbeMatch{InlineKind::Link,  labelOpen,   end + 1 - labelOpen, labelOpen + 1,
                          i - labelOpen - 1, addressFrom, end - addressFrom};
    }
    return std::nullopt;
}

}  // namespace

InlineKind inlineProbeKind(int probe) {
    static constexpr InlineKind kinds[] = {InlineKind::Link,   InlineKind::Code,   InlineKind::Bold,
                                           InlineKind::Italic, InlineKind::Italic, InlineKind::BareUrl};
    return kinds[probe];
}

bool inlineProbeLooksBehind(int probe) {
    return probe == 4 || probe == 5;
}

std::optional<ProbeMatch> firstProbeMatch(int probe, QStringView text, bool anchored) {
    if (probe == 0) {
        auto match = firstLink(text);
        if (anchored && match && match->start != 0) return std::nullopt;
        return match;
    }
    // PCRE checks the whole subject for valid UTF-16 on every call, which makes a pass over a text
    // quadratic; the caller vouches for it, and a view cut inside a pair is checked all the same.
    QRegularExpression::MatchOptions options = QRegularExpression::DontCheckSubjectStringMatchOption;
    if (!text.isEmpty() && (text.front().isLowSurrogate() || text.back().isHighSurrogate()))
        options = QRegularExpression::NoMatchOption;
    if (anchored) options |= QRegularExpression::AnchorAtOffsetMatchOption;
    const QRegularExpressionMatch match =
        probePattern(probe).match(text, 0, QRegularExpression::NormalMatch, options);
    if (!match.hasMatch()) return std::nullopt;
    return ProbeMatch{inlineProbeKind(probe), match.capturedStart(), match.capturedLength(),
                      match.capturedStart(1), match.capturedLength(1)};
}

}  // namespace vellis
