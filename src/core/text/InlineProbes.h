#pragma once

#include <QStringView>

#include <optional>

namespace vellis {

// The kinds of inline token.
enum class InlineKind { Link, Code, Bold, Italic, BareUrl };

// Where one probe matched, in positions of the text it was given. `group` is the label of a link,
// the code, or the content of a bold or italic; `address` is set for links only. A bare address
// is the whole match.
struct ProbeMatch {
    InlineKind kind;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype groupStart = 0;
    qsizetype groupLength = 0;
    qsizetype addressStart = 0;
    qsizetype addressLength = 0;

    qsizetype end() const { return start + length; }
};

// The six probes, in the order that breaks ties between matches at the same position.
constexpr int kInlineProbeCount = 6;

InlineKind inlineProbeKind(int probe);

// Whether the probe looks at the character before its match: such a probe can match at the very
// start of a text taken on its own where it does not inside a longer text.
bool inlineProbeLooksBehind(int probe);

// The first match of the probe in `text`; with `anchored`, only a match starting at 0. The text
// must hold no lone surrogate inside it.
std::optional<ProbeMatch> firstProbeMatch(int probe, QStringView text, bool anchored = false);

}  // namespace vellis
