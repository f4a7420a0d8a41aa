#include "core/text/InlineRuns.h"

#include "core/text/InlineProbes.h"

#include <array>

namespace vellis {

namespace {

// PCRE refuses to match in text with a lone surrogate at all. The copy the probes read has each
// one replaced by U+FFFD, which no probe treats specially, at the same position.
QString matchableText(const QString& text) {
    if (QStringView(text).isValidUtf16()) return text;
    QString copy = text;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        const QChar c = copy[i];
        if (c.isHighSurrogate() && i + 1 < copy.size() && copy[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            copy[i] = QChar::ReplacementCharacter;
        }
    }
    return copy;
}

// The first match of every probe in the rest of a text, each rest taken as a string of its own.
// A probe's earlier match still holds for a later position before it: from there on the text
// reads the same, except that a look-behind at the new position sees nothing, so only a match
// right at that position can be new. Reusing them keeps a pass over the text linear.
class ProbeCursors {
public:
    explicit ProbeCursors(QStringView text) : _text(text) {}

    std::optional<ProbeMatch> at(int probe, qsizetype position) {
        Cursor& cursor = _cursors[probe];
        if (!cursor.scanned || (cursor.match && cursor.match->start < position)) {
            cursor = {true, position, shifted(firstProbeMatch(probe, _text.mid(position)), position)};
        } else if (inlineProbeLooksBehind(probe) && position > cursor.from &&
                   (!cursor.match || cursor.match->start > position)) {
            if (auto here = firstProbeMatch(probe, _text.mid(position), true))
                cursor = {true, position, shifted(here, position)};
        }
        return cursor.match;
    }

private:
    static std::optional<ProbeMatch> shifted(std::optional<ProbeMatch> match, qsizetype by) {
        if (match) {
            match->start += by;
            match->groupStart += by;
            match->addressStart += by;
        }
        return match;
    }

    struct Cursor {
        bool scanned = false;
        qsizetype from = 0;
        std::optional<ProbeMatch> match;
    };
    QStringView _text;
    std::array<Cursor, kInlineProbeCount> _cursors;
};

// The trailing punctuation cut off a bare address: [.,;:!?)\]]+ at the end.
qsizetype withoutUrlTail(QStringView address) {
    qsizetype end = address.size();
    while (end > 0 && QStringView(u".,;:!?)]").contains(address[end - 1])) --end;
    return end;
}

class InlineParser {
public:
    InlineParser(const QString& text, QList<StyledRun>& out)
        : _text(text), _matchable(matchableText(text)), _out(out) {}

    // Parses text[from, to) as a text of its own.
    void parse(qsizetype from, qsizetype to, InlineStyle style, const std::optional<QString>& link) {
        ProbeCursors cursors(QStringView(_matchable).mid(from, to - from));
        qsizetype position = 0;
        const qsizetype size = to - from;
        while (position < size) {
            std::optional<ProbeMatch> winner;
            for (int probe = 0; probe < kInlineProbeCount; ++probe) {
                const auto match = cursors.at(probe, position);
                if (match && (!winner || match->start < winner->start)) winner = match;
            }
            if (!winner) {
                appendPlain(from + position, from + size, style, link);
                return;
            }
            appendPlain(from + position, from + winner->start, style, link);
            position = handle(*winner, from, style, link);
        }
    }

private:
    // Handles one token found in the text starting at `base`; returns the position after it.
    qsizetype handle(const ProbeMatch& token, qsizetype base, InlineStyle style,
                     const std::optional<QString>& link) {
        const qsizetype groupFrom = base + token.groupStart;
        const qsizetype groupTo = groupFrom + token.groupLength;
        switch (token.kind) {
            case InlineKind::Link:
                parse(groupFrom, groupTo, style, _text.mid(base + token.addressStart, token.addressLength));
                break;
            case InlineKind::Code:
                _out.append(
                    {_text.mid(groupFrom, token.groupLength), {style.bold, style.italic, true}, link});
                break;
            case InlineKind::Bold:
                parse(groupFrom, groupTo, {true, style.italic, style.code}, link);
                break;
            case InlineKind::Italic:
                parse(groupFrom, groupTo, {style.bold, true, style.code}, link);
                break;
            case InlineKind::BareUrl: {
                const QString whole = _text.mid(base + token.start, token.length);
                const qsizetype kept = withoutUrlTail(whole);
                if (kept == 0) {
                    appendPlain(base + token.start, base + token.end(), style, link);
                    return token.end();
                }
                const QString address = whole.left(kept);
                const bool bareHost = address.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
                _out.append({address, style, bareHost ? QStringLiteral("https://") + address : address});
                return token.start + kept;
            }
        }
        return token.end();
    }

    void appendPlain(qsizetype from, qsizetype to, InlineStyle style, const std::optional<QString>& link) {
        if (to > from) _out.append({decodeEntities(_text.mid(from, to - from)), style, link});
    }

    const QString& _text;
    const QString _matchable;
    QList<StyledRun>& _out;
};

const QString kNbsp = QStringLiteral("&nbsp;");

}  // namespace

QList<StyledRun> parseInlineRuns(const QString& text) {
    QList<StyledRun> runs;
    InlineParser(text, runs).parse(0, text.size(), {}, std::nullopt);
    return runs;
}

bool hasInlineMarkup(const QString& text) {
    if (text.contains(kNbsp)) return true;
    const QString matchable = matchableText(text);
    for (int probe = 0; probe < kInlineProbeCount; ++probe)
        if (firstProbeMatch(probe, matchable)) return true;
    return false;
}

QString decodeEntities(const QString& text) {
    if (!text.contains(kNbsp)) return text;
    QString decoded = text;
    return decoded.replace(kNbsp, QString(QChar(0x00A0)));
}

}  // namespace vellis
