#include "core/text/InlineRuns.h"

#include "QtPrinting.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace vellis {

void PrintTo(const StyledRun& run, std::ostream* out) {
    *out << '"' << run.text.toStdString() << '"' << (run.style.bold ? " bold" : "")
         << (run.style.italic ? " italic" : "") << (run.style.code ? " code" : "");
    if (run.link) *out << " -> " << run.link->toStdString();
}

namespace {

// A run written compactly: marks is any of "b" (bold), "i" (italic), "c" (code).
StyledRun run(const QString& text, const char* marks = "", const char* link = nullptr) {
    const QByteArray flags(marks);
    StyledRun result{text, {flags.contains('b'), flags.contains('i'), flags.contains('c')}, std::nullopt};
    if (link) result.link = QString::fromUtf8(link);
    return result;
}

const QChar nbsp(0x00A0);

struct InlineCase {
    const char* name;
    QString text;
    QList<StyledRun> runs;
};

class InlineRunsTable : public ::testing::TestWithParam<InlineCase> {};

TEST_P(InlineRunsTable, GivesTheExpectedRuns) {
    EXPECT_EQ(parseInlineRuns(GetParam().text), GetParam().runs) << GetParam().text;
}

const InlineCase kInlineCases[] = {
    {"PlainText", "just words", {run("just words")}},
    {"Empty", "", {}},
    {"BoldAndItalic", "see **bold** and *it*", {run("see "), run("bold", "b"), run(" and "), run("it", "i")}},
    {"TripleStarsAreBoldThenAStar", "***x***", {run("*x", "b"), run("*")}},
    {"LinkThenCode",
     "[docs](https://example.com/a) `x = 1`",
     {run("docs", "", "https://example.com/a"), run(" "), run("x = 1", "c")}},
    {"MarksInsideALabelKeepTheLink",
     "[read **this** now](http://a.io)",
     {run("read ", "", "http://a.io"), run("this", "b", "http://a.io"), run(" now", "", "http://a.io")}},
    {"CodeInsideALabel", "[`cmd`](https://a.io)", {run("cmd", "c", "https://a.io")}},
    {"LinkInsideBold", "**[a](https://a.io)**", {run("a", "b", "https://a.io")}},
    {"NestedMarks",
     "**bold _and italic_ done**",
     {run("bold ", "b"), run("and italic", "bi"), run(" done", "b")}},
    {"BareWwwLosesItsFullStop",
     "Visit www.Example.com.",
     {run("Visit "), run("www.Example.com", "", "https://www.Example.com"), run(".")}},
    {"CapitalWwwIsOpenedOverHttps",
     "WWW.EXAMPLE.COM",
     {run("WWW.EXAMPLE.COM", "", "https://WWW.EXAMPLE.COM")}},
    {"BareHttpsInParentheses",
     "(see https://a.io/x)",
     {run("(see "), run("https://a.io/x", "", "https://a.io/x"), run(")")}},
    {"BareAddressKeepsItsCase", "HTTP://A.IO/Path", {run("HTTP://A.IO/Path", "", "HTTP://A.IO/Path")}},
    {"PunctuationRunIsCutWhole",
     "go to http://a.io/?!).",
     {run("go to "), run("http://a.io/", "", "http://a.io/"), run("?!).")}},
    {"AddressStopsAtAngleBrackets",
     "<https://a.io>",
     {run("<"), run("https://a.io", "", "https://a.io"), run(">")}},
    {"AddressInsideAWordIsNoLink", "mail@www.a.io and x/www.b.io", {run("mail@www.a.io and x/www.b.io")}},
    {"LongSIsNoS", QStringLiteral("http\u017F://a.io"), {run(QStringLiteral("http\u017F://a.io"))}},
    {"Entity", "a&nbsp;b", {run(QString("a") + nbsp + "b")}},
    {"EntityInCodeStaysAsWritten", "`a&nbsp;b`", {run("a&nbsp;b", "c")}},
    {"OtherEntitiesStay", "a &amp; b &NBSP; c", {run("a &amp; b &NBSP; c")}},
    {"SnakeCaseHasNoItalic", "snake_case_name", {run("snake_case_name")}},
    {"UnderscoreWordIsItalic", "_word_", {run("word", "i")}},
    {"UnderscoreNeedsNonBlankEdges", "_ word_ and _word _", {run("_ word_ and _word _")}},
    {"NoBreakSpaceCountsAsBlank", QString("_") + nbsp + "word_", {run(QString("_") + nbsp + "word_")}},
    {"StarItalicInsideAWord", "un*believ*able", {run("un"), run("believ", "i"), run("able")}},
    {"BracketLinkNeedsHttp",
     "[a](ftp://x.io) [b](www.x.io)",
     {run("[a](ftp://x.io) [b]("), run("www.x.io", "", "https://www.x.io"), run(")")}},
    {"LinkAddressEndsAtBlankOrParenthesis",
     "[a](https://x.io/a b)",
     {run("[a]("), run("https://x.io/a", "", "https://x.io/a"), run(" b)")}},
    {"EmptyLabelIsNoLink",
     "[](https://x.io)",
     {run("[]("), run("https://x.io", "", "https://x.io"), run(")")}},
    {"LeftmostBracketOpensTheLabel", "[a [b](https://x.io)", {run("a [b", "", "https://x.io")}},
    {"QuotesAndAnglesInAnAddressStayText", "[x](https://a.io/\"><b>)", {run("x", "", "https://a.io/\"><b>")}},
    {"UnterminatedMarksStayText", "**bold and `code and _x", {run("**bold and `code and _x")}},
    {"UnterminatedLinkLeavesABareAddress",
     "[a](https://x.io",
     {run("[a]("), run("https://x.io", "", "https://x.io")}},
    {"LoneMarks", "a * b ` c _ d [ e ]", {run("a * b ` c _ d [ e ]")}},
    {"BoldStopsAtLineBreak", "**a\nb**", {run("*"), run("a\nb", "i"), run("*")}},
    {"BoldStopsAtLineSeparator",
     QStringLiteral("**a\u2028b**"),
     {run("*"), run(QStringLiteral("a\u2028b"), "i"), run("*")}},
    {"StarItalicCrossesLines", "*a\nb*", {run("a\nb", "i")}},
    {"EmptyCodeIsText", "`` x", {run("`` x")}},
    {"SurrogatePairInsideMarks",
     QStringLiteral("**\U0001F600** `\U0001F600`"),
     {run(QStringLiteral("\U0001F600"), "b"), run(" "), run(QStringLiteral("\U0001F600"), "c")}},
    {"LoneSurrogateLeavesMarksWorking",
     QString("*a* ") + QChar(0xD800) + " *b*" + QChar(0xDC00),
     {run("a", "i"), run(QString(" ") + QChar(0xD800) + " "), run("b", "i"), run(QString(QChar(0xDC00)))}},
};

INSTANTIATE_TEST_SUITE_P(Cases, InlineRunsTable, ::testing::ValuesIn(kInlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InlineMarkup, IsFoundByAnyProbeOrTheEntity) {
    const struct {
        QString text;
        bool marked;
    } cases[] = {
        {"plain words, with (brackets) and a_b", false},
        {"a&nbsp;b", true},
        {"**b**", true},
        {"*i*", true},
        {"_i_", true},
        {"`c`", true},
        {"[l](https://x.io)", true},
        {"www.x.io", true},
        {"x@www.x.io", false},
        {"snake_case_name", false},
        {"**unclosed", false},
        {"a &amp; b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hasInlineMarkup(c.text), c.marked) << c.text;
}

// The parser as the rules read, with no shortcuts: every probe is matched afresh, as a regular
// expression, against a copy of the rest of the text.
class LiteralParser {
public:
    QList<StyledRun> parse(const QString& text) {
        QList<StyledRun> out;
        parseInto(text, {}, std::nullopt, out);
        return out;
    }

private:
    void parseInto(const QString& text, InlineStyle style, const std::optional<QString>& link,
                   QList<StyledRun>& out) {
        qsizetype position = 0;
        while (position < text.size()) {
            const QString rest = text.mid(position);
            int winner = -1;
            QRegularExpressionMatch best;
            for (int probe = 0; probe < 6; ++probe) {
                const auto match = _probes[probe].match(rest);
                if (match.hasMatch() && (winner < 0 || match.capturedStart() < best.capturedStart())) {
                    winner = probe;
                    best = match;
                }
            }
            if (winner < 0) {
                plain(rest, style, link, out);
                return;
            }
            plain(rest.left(best.capturedStart()), style, link, out);
            qsizetype advance = best.capturedEnd();
            switch (winner) {
                case 0:
                    parseInto(best.captured(1), style, best.captured(2), out);
                    break;
                case 1:
                    out.append({best.captured(1), {style.bold, style.italic, true}, link});
                    break;
                case 2:
                    parseInto(best.captured(1), {true, style.italic, false}, link, out);
                    break;
                case 3:
                case 4:
                    parseInto(best.captured(1), {style.bold, true, false}, link, out);
                    break;
                case 5: {
                    const QString cut = best.captured(0).remove(_tail);
                    const bool www = cut.startsWith("www.", Qt::CaseInsensitive);
                    out.append({cut, style, www ? "https://" + cut : cut});
                    advance = best.capturedStart() + cut.size();
                    break;
                }
            }
            position += advance;
        }
    }
    static void plain(const QString& text, InlineStyle style, const std::optional<QString>& link,
                      QList<StyledRun>& out) {
        if (!text.isEmpty()) out.append({decodeEntities(text), style, link});
    }

    const QString blank =
        "\\t\\n\\x{0B}\\f\\r "
        "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";
    const QRegularExpression _probes[6] = {
        QRegularExpression("\\[([^\\]]+)\\]\\((https?://[^" + blank + ")]+)\\)"),
        QRegularExpression("`([^`]+)`"),
        QRegularExpression("\\*\\*([^\\n\\r\\x{2028}\\x{2029}]+?)\\*\\*"),
        QRegularExpression("\\*([^*]+?)\\*"),
        QRegularExpression("(?<![A-Za-z0-9_])_(?=[^" + blank + "])([^_]+?)(?<=[^" + blank +
                           "])_(?![A-Za-z0-9_])"),
        QRegularExpression("(?<![A-Za-z0-9_@/.])((?:[Hh][Tt][Tt][Pp][Ss]?://|[Ww][Ww][Ww]\\.)[^" + blank +
                           "<>]+)"),
    };
    const QRegularExpression _tail{"[.,;:!?)\\]]+\\z"};
};

// Random texts dense in mark characters: the parser's reuse of earlier matches and its linear
// link scan must give exactly what matching every rest afresh gives.
TEST(InlineRuns, AgreeWithMatchingEveryRestAfresh) {
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    const QStringList pieces = {"*",        "**",   "_", "`", "[",           "]", "(",   ")",
                                "https://", "www.", ".", "a", "b c",         " ", "\n",  "@",
                                "&nbsp;",   "x_y",  "h", "/", QString(nbsp), "!", "ftp:"};
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1), length(0, 24);
    LiteralParser literal;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
        ASSERT_EQ(parseInlineRuns(text), literal.parse(text))
            << "seed " << seed << " round " << round << ": " << text;
    }
}

// What came in comes out: the runs joined are the text with its marks taken away, so a long
// text of one character is either kept whole or consumed by marks, never lost.
TEST(InlineRuns, HugeRunsOfOneCharacterFinish) {
    for (const char c : QByteArray("[]()`*_hw.:/ \n")) {
        const QString text(1 << 20, QChar(c));
        const QList<StyledRun> runs = parseInlineRuns(text);
        qsizetype total = 0;
        for (const StyledRun& r : runs) total += r.text.size();
        EXPECT_GT(total, 0) << c;
        EXPECT_LE(total, text.size()) << c;
    }
    const QStringList repeated = {"[a",  "[a](http://x", "](https://", "**a",  "*a",
                                  "_a ", "a_",           "`a",         "www.", "[a](https://x) "};
    for (const QString& unit : repeated) {
        const QString text = unit.repeated((1 << 20) / unit.size()) + "](http:// )";
        EXPECT_FALSE(parseInlineRuns(text).isEmpty()) << unit;
        hasInlineMarkup(text);
    }
}

TEST(InlineRuns, EntityDecodingTouchesOnlyNbsp) {
    EXPECT_EQ(decodeEntities("&nbsp;&nbsp;x&lt;"), QString(nbsp) + nbsp + "x&lt;");
}

}  // namespace
}  // namespace vellis
