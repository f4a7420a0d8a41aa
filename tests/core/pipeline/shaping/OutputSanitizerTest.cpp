#include "core/pipeline/shaping/OutputSanitizer.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

struct SanitizeCase {
    const char* name;
    QString input;
    QString expected;
};

class SanitizeGeneratedText : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizeGeneratedText, RepairsModelOutput) {
    EXPECT_EQ(sanitizeGeneratedText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SanitizeGeneratedText,
    ::testing::Values(
        SanitizeCase{"OnlyWhiteSpace", QStringLiteral(" \n\t \n"), QString()},
        SanitizeCase{"LeadingRuleAndBlank", QStringLiteral("---\n\n# Title\nBody"),
                     QStringLiteral("# Title\nBody")},
        SanitizeCase{"TrailingRuleAndEndMarker", QStringLiteral("Body\n***\n**End of Document.**"),
                     QStringLiteral("Body")},
        SanitizeCase{"EndMarkerVariants",
                     QStringLiteral("Body\n\n> _End of the document_!\n## end of document:"),
                     QStringLiteral("Body")},
        SanitizeCase{"EndMarkerInsideTextStays", QStringLiteral("End of document\nBody"),
                     QStringLiteral("End of document\nBody")},
        SanitizeCase{"LiteralLineBreak", QStringLiteral(R"(First line\nSecond line)"),
                     QStringLiteral("First line\nSecond line")},
        SanitizeCase{"LiteralCarriageReturnLineBreak", QStringLiteral(R"(One\r\nTwo)"),
                     QStringLiteral("One\nTwo")},
        SanitizeCase{"NeqSurvivesLineBreakStep", QStringLiteral(R"(a \neq b)"), QStringLiteral("a ≠ b")},
        SanitizeCase{"NablaSurvivesLineBreakStep", QStringLiteral(R"(grad \nabla f)"),
                     QStringLiteral("grad ∇ f")},
        SanitizeCase{"DollarAmountsUnchanged", QStringLiteral("It costs $5 and $10 more"),
                     QStringLiteral("It costs $5 and $10 more")},
        SanitizeCase{"PiAndSquare", QStringLiteral(R"(The area is $\pi r^2$.)"),
                     QStringLiteral("The area is π r².")},
        SanitizeCase{"BracedSuperscript", QStringLiteral("$x^{10}$"), QStringLiteral("x¹⁰")},
        SanitizeCase{"BracedSubscript", QStringLiteral("$x_{i}$"), QStringLiteral("x_i")},
        SanitizeCase{"Fraction", QStringLiteral(R"($\frac{a+1}{b}$)"), QStringLiteral("(a+1)/(b)")},
        SanitizeCase{"Root", QStringLiteral(R"($\sqrt{2}$)"), QStringLiteral("√(2)")},
        SanitizeCase{"TextCommand", QStringLiteral(R"($\text{speed} = d/t$)"), QStringLiteral("speed = d/t")},
        SanitizeCase{"UnknownCommandUnwrapped", QStringLiteral(R"($\mathbf{\hat{v}}$)"), QStringLiteral("v")},
        SanitizeCase{"DisplayMath", QStringLiteral(R"($$a \times b$$ done)"), QStringLiteral("a × b done")},
        SanitizeCase{"LeftArrowBeforeLe", QStringLiteral(R"(x \leftarrow y)"), QStringLiteral("x ← y")},
        SanitizeCase{"CdotsBeforeCdot", QStringLiteral(R"(1, 2, \cdots)"), QStringLiteral("1, 2, …")},
        SanitizeCase{"LeqBeforeLe", QStringLiteral(R"(a \leq b \le c \geq d \ge e)"),
                     QStringLiteral("a ≤ b ≤ c ≥ d ≥ e")},
        SanitizeCase{"CommandsOutsideMath", QStringLiteral(R"(5 \times 3)"), QStringLiteral("5 × 3")},
        SanitizeCase{"SuperscriptWithoutForm", QStringLiteral("$e^x$"), QStringLiteral("ex")},
        // A command is only replaced when no letter follows it.
        SanitizeCase{"LeftParenIsNotLeArrow", QStringLiteral(R"(\left( x \right))"),
                     QStringLiteral(R"(\left( x \right))")},
        SanitizeCase{"TopIsNotTo", QStringLiteral(R"(\top and a \to b)"),
                     QStringLiteral(R"(\top and a → b)")},
        SanitizeCase{"PimentoIsNotPi", QStringLiteral(R"(\pimento \pi2)"), QStringLiteral(R"(\pimento π2)")},
        // Control characters a model emitted never reach a stored note; tab and line feed are text.
        SanitizeCase{"ControlCharactersDropped",
                     QStringLiteral(u"Ti\u0014tle\u001C\n\nBody\u0007 text\u001F"),
                     QStringLiteral("Title\n\nBody text")},
        SanitizeCase{"TabAndLineFeedKept", QStringLiteral("- a\tb\n- c"), QStringLiteral("- a\tb\n- c")},
        SanitizeCase{"CarriageReturnsDropped", QStringLiteral("One\r\nTwo\r"), QStringLiteral("One\nTwo")},
        SanitizeCase{"DeleteAndC1Dropped", QStringLiteral(u"A\u007FB\u0085C\u009FD\u0080"),
                     QStringLiteral("ABCD")},
        SanitizeCase{"ReplacementCharacterDropped", QStringLiteral(u"Caf\uFFFDe \uFFFD"),
                     QStringLiteral("Cafe")},
        SanitizeCase{"LineOfControlsCountsAsBlank",
                     QStringLiteral(u"\u0014\n---\n# Title\nBody\n\u001C\u0007\n***"),
                     QStringLiteral("# Title\nBody")},
        SanitizeCase{"ControlsAmidLatexDropped", QStringLiteral(u"$\\pi\u001F r^2$"), QStringLiteral("π r²")},
        SanitizeCase{"OtherTextKept", QStringLiteral(u"Größe · 東京 — “ok” 🎙️"),
                     QStringLiteral(u"Größe · 東京 — “ok” 🎙️")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellis
