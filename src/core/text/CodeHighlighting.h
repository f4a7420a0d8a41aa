#pragma once

#include "core/text/highlight/Highlighter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellis {

// The languages tried, in this order, for code without a usable declared language.
const QStringList& candidateLanguages();

// Whether any node, at any depth, carries a class.
bool hasHighlight(const QList<HighlightNode>& nodes);

// The highlighted form of a code block, or nothing when it is drawn plain. A declared language
// (trimmed, in lower case) that classes something is used; otherwise every candidate is parsed
// and, among those that class something, the first with the highest relevance wins. A parse that
// fails counts as no result. Parses up to 21 times; safe on a worker thread.
std::optional<QList<HighlightNode>> highlightNodes(const QString& code, const QString& language,
                                                   const Highlighter& highlighter);

// The rows of the code colour table: every class name the table knows falls in one.
enum class CodeTone { Comment, Keyword, String, Number, Type, Title, FunctionTitle };

// The row of a class name ("title.function" included), or nothing when the table has none.
std::optional<CodeTone> codeToneOf(QStringView className);

// A piece of code text in one tone; no tone is the plain code style.
struct CodeSpan {
    QString text;
    std::optional<CodeTone> tone;

    bool operator==(const CodeSpan&) const = default;
};

// The spans of highlighted nodes, in text order, each in the tone it is drawn with: a node
// without a tone of its own takes its parent's; "title" inside a "function" is a function title;
// unclassed text gets its call sites coloured.
QList<CodeSpan> hlSpans(const QList<HighlightNode>& nodes);

// Names directly followed by "(" (blanks allowed between) as spans in `tone`, the text between
// them plain; control words such as `if` and `return` never count. One plain span when there is
// no tone, no "(" or no call.
QList<CodeSpan> withCallSites(const QString& text, std::optional<CodeTone> tone);

}  // namespace vellis
