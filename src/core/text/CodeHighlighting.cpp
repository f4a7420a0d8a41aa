#include "core/text/CodeHighlighting.h"

#include "core/text/PatternClasses.h"

namespace vellis {

namespace {

std::optional<HighlightResult> tryParse(const QString& code, const QString& id,
                                        const Highlighter& highlighter) {
    try {
        HighlightResult result = highlighter.parse(code, id);
        if (hasHighlight(result.nodes)) return result;
    } catch (const std::exception&) {
        // An unknown language or a failing parse is simply no result.
    }
    return std::nullopt;
}

const QStringList kCallExclusions = {
    QStringLiteral("if"),      QStringLiteral("for"),    QStringLiteral("while"),  QStringLiteral("switch"),
    QStringLiteral("foreach"), QStringLiteral("catch"),  QStringLiteral("return"), QStringLiteral("do"),
    QStringLiteral("else"),    QStringLiteral("when"),   QStringLiteral("with"),   QStringLiteral("lock"),
    QStringLiteral("using"),   QStringLiteral("await"),  QStringLiteral("yield"),  QStringLiteral("throw"),
    QStringLiteral("typeof"),  QStringLiteral("sizeof"), QStringLiteral("nameof"), QStringLiteral("new"),
    QStringLiteral("in"),      QStringLiteral("is"),     QStringLiteral("as"),     QStringLiteral("and"),
    QStringLiteral("or"),      QStringLiteral("not"),
};

bool isNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

void append(QList<CodeSpan>& spans, QStringView text, std::optional<CodeTone> tone) {
    if (text.isEmpty()) return;
    if (!spans.isEmpty() && spans.last().tone == tone)
        spans.last().text += text;
    else
        spans.append({text.toString(), tone});
}

void spansOf(const QList<HighlightNode>& nodes, bool insideFunction, std::optional<CodeTone> inherited,
             QList<CodeSpan>& out) {
    for (const HighlightNode& node : nodes) {
        std::optional<CodeTone> own;
        if (node.className == u"title")
            own = insideFunction ? CodeTone::FunctionTitle : CodeTone::Title;
        else if (!node.className.isEmpty())
            own = codeToneOf(node.className);
        const std::optional<CodeTone> tone = own ? own : inherited;
        if (!node.children.isEmpty()) {
            spansOf(node.children, insideFunction || node.className == u"function", tone, out);
        } else if (node.className.isEmpty()) {
            for (const CodeSpan& span : withCallSites(node.value, CodeTone::FunctionTitle))
                append(out, span.text, span.tone ? span.tone : tone);
        } else {
            append(out, node.value, tone);
        }
    }
}

}  // namespace

const QStringList& candidateLanguages() {
    static const QStringList candidates = {
        QStringLiteral("cs"),   QStringLiteral("java"),       QStringLiteral("cpp"),
        QStringLiteral("c"),    QStringLiteral("javascript"), QStringLiteral("typescript"),
        QStringLiteral("dart"), QStringLiteral("python"),     QStringLiteral("go"),
        QStringLiteral("rust"), QStringLiteral("kotlin"),     QStringLiteral("swift"),
        QStringLiteral("ruby"), QStringLiteral("php"),        QStringLiteral("sql"),
        QStringLiteral("json"), QStringLiteral("yaml"),       QStringLiteral("bash"),
        QStringLiteral("xml"),  QStringLiteral("css"),
    };
    return candidates;
}

bool hasHighlight(const QList<HighlightNode>& nodes) {
    for (const HighlightNode& node : nodes)
        if (!node.className.isEmpty() || hasHighlight(node.children)) return true;
    return false;
}

std::optional<QList<HighlightNode>> highlightNodes(const QString& code, const QString& language,
                                                   const Highlighter& highlighter) {
    const QString declared = language.trimmed().toLower();
    if (!declared.isEmpty())
        if (auto result = tryParse(code, declared, highlighter)) return std::move(result->nodes);
    std::optional<HighlightResult> best;
    for (const QString& candidate : candidateLanguages()) {
        auto result = tryParse(code, candidate, highlighter);
        if (result && (!best || result->relevance > best->relevance)) best = std::move(result);
    }
    if (!best) return std::nullopt;
    return std::move(best->nodes);
}

std::optional<CodeTone> codeToneOf(QStringView className) {
    static constexpr struct {
        QStringView className;
        CodeTone tone;
    } rows[] = {
        {u"comment", CodeTone::Comment},    {u"quote", CodeTone::Comment},
        {u"keyword", CodeTone::Keyword},    {u"built_in", CodeTone::Keyword},
        {u"literal", CodeTone::Keyword},    {u"selector-tag", CodeTone::Keyword},
        {u"section", CodeTone::Keyword},    {u"string", CodeTone::String},
        {u"meta-string", CodeTone::String}, {u"regexp", CodeTone::String},
        {u"addition", CodeTone::String},    {u"number", CodeTone::Number},
        {u"symbol", CodeTone::Number},      {u"bullet", CodeTone::Number},
        {u"link", CodeTone::Number},        {u"type", CodeTone::Type},
        {u"attr", CodeTone::Type},          {u"attribute", CodeTone::Type},
        {u"name", CodeTone::Type},          {u"tag", CodeTone::Type},
        {u"meta", CodeTone::Type},          {u"class", CodeTone::Title},
        {u"title", CodeTone::Title},        {u"title.function", CodeTone::FunctionTitle},
    };
    for (const auto& row : rows)
        if (row.className == className) return row.tone;
    return std::nullopt;
}

QList<CodeSpan> hlSpans(const QList<HighlightNode>& nodes) {
    QList<CodeSpan> spans;
    spansOf(nodes, false, std::nullopt, spans);
    return spans;
}

QList<CodeSpan> withCallSites(const QString& text, std::optional<CodeTone> tone) {
    if (!tone || !text.contains(QLatin1Char('('))) return {{text, std::nullopt}};
    QList<CodeSpan> spans;
    qsizetype plainFrom = 0;
    qsizetype at = 0;
    const qsizetype size = text.size();
    // Each run of word characters is tried once: from its first letter or "_", a name runs to the
    // run's end and is a call when blanks and "(" follow.
    while (at < size) {
        if (!isAsciiWordChar(text[at].unicode())) {
            ++at;
            continue;
        }
        const qsizetype runStart = at;
        while (at < size && isAsciiWordChar(text[at].unicode())) ++at;
        qsizetype nameStart = runStart;
        while (nameStart < at && !isNameStart(text[nameStart].unicode())) ++nameStart;
        if (nameStart == at) continue;
        qsizetype next = at;
        while (next < size && isBlank(text[next].unicode())) ++next;
        if (next >= size || text[next] != u'(') continue;
        const QStringView name = QStringView(text).mid(nameStart, at - nameStart);
        if (kCallExclusions.contains(name)) continue;
        if (nameStart > plainFrom) spans.append({text.mid(plainFrom, nameStart - plainFrom), std::nullopt});
        spans.append({name.toString(), tone});
        plainFrom = at;
    }
    if (spans.isEmpty()) return {{text, std::nullopt}};
    if (plainFrom < size) spans.append({text.mid(plainFrom), std::nullopt});
    return spans;
}

}  // namespace vellis
