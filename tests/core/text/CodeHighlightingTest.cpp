/*
 * Checks how a language is chosen for a piece of code and how the resulting tree of nodes becomes
 * coloured spans. For the choice, a scripted highlighter returns prepared results and logs which
 * languages it was asked for, so both the winner and the number of parses can be seen. For the
 * spans, small trees are built by hand and the flattened text is compared with the expected tones.
 */
#include "core/text/CodeHighlighting.h"

#include "QtPrinting.h"

#include <QHash>

#include <gtest/gtest.h>

namespace vellis {

// Must stay in the namespace of CodeSpan and outside the unnamed one, because GoogleTest finds it
// by argument-dependent lookup. It makes failed comparisons readable.
void PrintTo(const CodeSpan& span, std::ostream* out) {
    *out << '"' << span.text.toStdString() << '"';
    if (span.tone) *out << " tone " << int(*span.tone);
}

namespace {

// Answers each language with a scripted result (or the unknown-language error) and records the
// identifiers it was asked for.
class ScriptedHighlighter : public Highlighter {
public:
    HighlightResult parse(const QString& code, const QString& id) const override {
        // Logged before either throw, so failed and unknown languages count as asked too.
        asked << id;
        if (failing.contains(id)) throw std::runtime_error("parser failed");
        if (!results.contains(id)) throw UnknownLanguage(id);
        return results.value(id);
    }

    // A result whose nodes hold a class, so that it can be chosen.
    void classes(const QString& id, int relevance) {
        // The language id doubles as the text of the node, so the joined text of a chosen result
        // names the language that won.
        results.insert(id, {relevance, {HighlightNode::leaf("keyword", id)}});
    }
    // A result without any class: passed over whatever its relevance.
    void unclassed(const QString& id, int relevance) {
        results.insert(id,
                       {relevance, {HighlightNode::inner(QString(), {HighlightNode::leaf(QString(), id)})}});
    }

    QHash<QString, HighlightResult> results;
    QStringList failing;
    mutable QStringList asked;
};

QString chosen(const std::optional<QList<HighlightNode>>& nodes) {
    return nodes ? joinedText(*nodes) : QStringLiteral("(plain)");
}

TEST(HighlightChoice, ADeclaredLanguageThatClassesIsParsedOnce) {
    ScriptedHighlighter highlighter;
    highlighter.classes("sql", 1);
    highlighter.classes("cs", 50);
    // The declared name is trimmed and lower-cased before use. The better score of cs plays no
    // part, because a usable declared language ends the search.
    EXPECT_EQ(chosen(highlightNodes("select 1;", "  SQL ", highlighter)), "sql");
    EXPECT_EQ(highlighter.asked, QStringList{"sql"});
}

TEST(HighlightChoice, WithoutALanguageTheFirstOfTheHighestRelevanceWins) {
    ScriptedHighlighter highlighter;
    highlighter.classes("java", 5);
    highlighter.classes("python", 7);
    highlighter.classes("go", 7);
    // The highest score belongs to a result that classes nothing, so it must lose. Python and go
    // tie at 7, and the one met first is kept.
    highlighter.unclassed("cs", 99);
    EXPECT_EQ(chosen(highlightNodes("x", "", highlighter)), "python");
    EXPECT_EQ(highlighter.asked, candidateLanguages());
}

TEST(HighlightChoice, AnUnusableDeclaredLanguageFallsBackToTheCandidates) {
    const struct {
        const char* language;
        void (*script)(ScriptedHighlighter&);
    } cases[] = {
        {"cobol", [](ScriptedHighlighter&) {}},                                 // unknown
        {"kotlin", [](ScriptedHighlighter& h) { h.unclassed("kotlin", 40); }},  // classes nothing
        {"kotlin", [](ScriptedHighlighter& h) { h.failing << "kotlin"; }},      // fails
    };
    for (const auto& c : cases) {
        ScriptedHighlighter highlighter;
        c.script(highlighter);
        highlighter.classes("ruby", 3);
        // A candidate that throws must not end the search either; ruby is still found.
        highlighter.failing << "java";
        EXPECT_EQ(chosen(highlightNodes("x", c.language, highlighter)), "ruby") << c.language;
        // One request for the declared language, then twenty for the candidates.
        EXPECT_EQ(highlighter.asked.size(), 21) << c.language;
        EXPECT_EQ(highlighter.asked.first(), c.language);
    }
}

TEST(HighlightChoice, NothingClassedIsDrawnPlain) {
    ScriptedHighlighter highlighter;
    for (const QString& id : candidateLanguages()) highlighter.unclassed(id, 10);
    EXPECT_EQ(highlightNodes("x", "", highlighter), std::nullopt);
    EXPECT_FALSE(highlighter.asked.contains(QString())) << "an empty language is never parsed";
}

TEST(HighlightChoice, ClassesDeepInsideCount) {
    // The only class sits two levels down, so a check of the top nodes alone would miss it.
    const QList<HighlightNode> deep = {
        HighlightNode::inner(QString(), {HighlightNode::leaf(QString(), "a"),
                                         HighlightNode::inner(QString(), {HighlightNode::leaf("x", "b")})})};
    EXPECT_TRUE(hasHighlight(deep));
    EXPECT_FALSE(hasHighlight({HighlightNode::inner(QString(), {HighlightNode::leaf(QString(), "a")})}));
}

using Tone = CodeTone;

TEST(HighlightSpans, TitlesTakeTheFunctionColourInsideAFunction) {
    // The first title lies inside params but still has a function above it, so any enclosing
    // function counts, not just the direct parent. It then touches "greet" in the same tone, which
    // gives the single span "innergreet". The space before "Greeter" has no class and takes the
    // tone of the class node, so it joins the title as well.
    const QList<HighlightNode> nodes = {
        HighlightNode::inner("function",
                             {HighlightNode::leaf("keyword", "def"), HighlightNode::leaf(QString(), " "),
                              HighlightNode::inner("params", {HighlightNode::leaf("title", "inner")}),
                              HighlightNode::leaf("title", "greet")}),
        HighlightNode::leaf(QString(), " "),
        HighlightNode::inner("class",
                             {HighlightNode::leaf("keyword", "class"), HighlightNode::leaf(QString(), " "),
                              HighlightNode::leaf("title", "Greeter")}),
    };
    // Neighbouring pieces of one tone join.
    const QList<CodeSpan> expected = {
        {"def", Tone::Keyword}, {" ", std::nullopt},      {"innergreet", Tone::FunctionTitle},
        {" ", std::nullopt},    {"class", Tone::Keyword}, {" Greeter", Tone::Title}};
    EXPECT_EQ(hlSpans(nodes), expected);
}

TEST(HighlightSpans, AClassOutsideTheTableTakesItsParentsTone) {
    // "doctag" has no tone of its own and inherits that of the comment, so both pieces join.
    // "unknown-class" has no parent to inherit from and stays without a tone.
    const QList<HighlightNode> nodes = {
        HighlightNode::inner(
            "comment", {HighlightNode::leaf(QString(), "// see "), HighlightNode::leaf("doctag", "TODO")}),
        HighlightNode::leaf("unknown-class", "x"),
    };
    const QList<CodeSpan> expected = {{"// see TODO", Tone::Comment}, {"x", std::nullopt}};
    EXPECT_EQ(hlSpans(nodes), expected);
}

TEST(HighlightSpans, UnclassedCallSitesAreColouredButControlWordsAreNot) {
    // A call is a name followed by an opening bracket, with blanks allowed between them; the
    // blanks stay in the plain span and the bracket need not be closed. A digit cannot begin a
    // name, so "2go()" colours just "go", and a letter outside ASCII is not part of one, so "éfoo"
    // colours "foo".
    const struct {
        QString text;
        QList<CodeSpan> spans;
    } cases[] = {
        {"save(x)", {{"save", Tone::FunctionTitle}, {"(x)", std::nullopt}}},
        {"if (x)", {{"if (x)", std::nullopt}}},
        {"return (x)", {{"return (x)", std::nullopt}}},
        {"a.load \t(1) + 2go()",
         {{"a.", std::nullopt},
          {"load", Tone::FunctionTitle},
          {" \t(1) + 2", std::nullopt},
          {"go", Tone::FunctionTitle},
          {"()", std::nullopt}}},
        {"no calls here", {{"no calls here", std::nullopt}}},
        {"x (", {{"x", Tone::FunctionTitle}, {" (", std::nullopt}}},
        {QStringLiteral("éfoo(1)"),
         {{QStringLiteral("é"), std::nullopt}, {"foo", Tone::FunctionTitle}, {"(1)", std::nullopt}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hlSpans({HighlightNode::leaf(QString(), c.text)}), c.spans) << c.text;
    // With no tone passed as the second argument, withCallSites returns the text as one span,
    // although hlSpans splits the same text above.
    const QList<CodeSpan> whole = {{"save(x)", std::nullopt}};
    EXPECT_EQ(withCallSites("save(x)", std::nullopt), whole);
}

}  // namespace
}  // namespace vellis
