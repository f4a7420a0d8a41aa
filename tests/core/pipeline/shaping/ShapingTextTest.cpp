#include "core/pipeline/shaping/ChunkText.h"
#include "core/pipeline/shaping/GenerationSource.h"
#include "core/pipeline/shaping/ShapingPrompts.h"
#include "core/pipeline/shaping/SummaryParsing.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(ShapingPrompts, BuildersJoinPromptAndInputWithTheirLabels) {
    EXPECT_EQ(buildStructurePrompt("talk", NoteStyle::outline, "OUT", "PRO"), "OUT\n\nTranscript:\ntalk");
    EXPECT_EQ(buildStructurePrompt("talk", NoteStyle::prose, "OUT", "PRO"), "PRO\n\nTranscript:\ntalk");
    EXPECT_EQ(buildSummaryPrompt("body", "SUM"), "SUM\n\nText:\nbody");
    EXPECT_EQ(buildTitlePrompt("body"), titlePrompt() + "\n\nNote:\nbody");
    EXPECT_EQ(withSpeakerDirective("P"), "P\n\n" + speakerDirective());
}

TEST(ShapingPrompts, DefaultsKeepTheirLineBreaksAndTypography) {
    const QString summary = defaultPrompt(PromptKind::summary);
    EXPECT_TRUE(summary.startsWith("You are a personal note-taking assistant."));
    EXPECT_EQ(summary.count('\n'), 3);
    EXPECT_TRUE(summary.contains(QStringLiteral("each starting with \"- \".\nRespond")));
    EXPECT_TRUE(defaultPrompt(PromptKind::outline).contains(QStringLiteral("(e.g. √, ², ×), not LaTeX")));
    EXPECT_TRUE(
        defaultPrompt(PromptKind::prose).contains(QStringLiteral("markdown \"# \" heading — at most 8")));
    EXPECT_EQ(
        retryReminder(),
        QStringLiteral("\n\n(Important: produce the COMPLETE output described above — not just a heading "
                       "or title.)"));
}

TEST(ShapingPrompts, SpeakerLabelsAreFoundAtTheStartOfAnyLine) {
    EXPECT_TRUE(transcriptHasSpeakers("Speaker 1: hello"));
    EXPECT_TRUE(transcriptHasSpeakers("intro\nSpeaker 12: hello"));
    EXPECT_FALSE(transcriptHasSpeakers("As Speaker 1: said"));
    EXPECT_FALSE(transcriptHasSpeakers("Speaker one: hello"));
    EXPECT_FALSE(transcriptHasSpeakers("speaker 1: hello"));
}

struct ChunkCase {
    const char* name;
    QString text;
    int budget;
    QStringList expected;
};

class ChunkTextCases : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkTextCases, SplitsAtSentencesLinesThenWords) {
    EXPECT_EQ(chunkText(GetParam().text, GetParam().budget), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ChunkTextCases,
    ::testing::Values(
        ChunkCase{"EmptyGivesNoChunks", "  \n ", 10, {}},
        ChunkCase{"WithinBudgetIsOneTrimmedChunk", "  One. Two.  ", 10, {"One. Two."}},
        ChunkCase{"SentencesPackedUpToBudget",
                  "One two. Three four. Five six.",
                  20,
                  {"One two. Three four.", "Five six."}},
        ChunkCase{"LinesAreBoundaries",
                  "alpha beta\n\ngamma delta\nepsilon",
                  22,
                  {"alpha beta gamma delta", "epsilon"}},
        ChunkCase{"LongSentenceCutAtWhiteSpace", "aaa bbb ccc ddd. End.", 8, {"aaa bbb", "ccc ddd.", "End."}},
        ChunkCase{"LongWordSliced", "Hi. abcdefghij k", 4, {"Hi.", "abcd", "efgh", "ij", "k"}},
        // A slice never ends between the two halves of a surrogate pair: it ends one place earlier.
        ChunkCase{"LongWordSlicedBeforeASurrogatePair", "ab😀cd xy", 3, {"ab", "😀c", "d", "xy"}},
        ChunkCase{"WordOfPairsSlicedIntoWholeCharacters", "😀😀😀 ok", 3, {"😀", "😀", "😀", "ok"}},
        // A budget below one character still moves on by whole characters.
        ChunkCase{"BudgetBelowAPairKeepsThePairWhole", "a 😀b", 1, {"a", "😀", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkText, LongUnpunctuatedTranscriptStaysWithinBudget) {
    QString transcript;
    while (transcript.size() < 12001) transcript += "word ";
    transcript = transcript.left(12001).trimmed() + "x";
    ASSERT_GT(transcript.size(), 12000);
    const QStringList chunks = chunkText(transcript, 12000);
    ASSERT_EQ(chunks.size(), 2);
    for (const QString& chunk : chunks) EXPECT_LE(chunk.size(), 12000);
    EXPECT_EQ(chunks.join(' '), transcript.simplified());
}

TEST(ChunkText, OverlongWordBecomesBudgetSlices) {
    const QStringList chunks = chunkText(QString(25000, 'w'), 12000);
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].size(), 12000);
    EXPECT_EQ(chunks[1].size(), 12000);
    EXPECT_EQ(chunks[2].size(), 1000);
}

struct SummaryCase {
    const char* name;
    QString answer;
    ShapedSummary expected;
};

class ParseSummaryCases : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(ParseSummaryCases, ReadsTitleAndPoints) {
    EXPECT_EQ(parseSummary(GetParam().answer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ParseSummaryCases,
    ::testing::Values(SummaryCase{"MixedMarkers",
                                  QStringLiteral("Weekly sync\n- Ship the beta\n2) Fix login\n• Hire"),
                                  {"Weekly sync", {"Ship the beta", "Fix login", "Hire"}}},
                      SummaryCase{"OnlyBullets", "* one\n1. two", {"", {"one", "two"}}},
                      SummaryCase{"LaterPlainLinesIgnored",
                                  "\n## Title: Plan\n\n- a\nSome remark\n  -   b  ",
                                  {"Plan", {"a", "b"}}},
                      SummaryCase{"MarkerNeedsWhiteSpace", "-dash\n- real", {"-dash", {"real"}}},
                      // A cloud summary is read without the output sanitiser.
                      SummaryCase{"ControlCharactersDropped",
                                  QStringLiteral(u"Weekly\u0014 sync\u0007\r\n- Ship\u001F the beta\uFFFD\n"
                                                 u"\u001C\n- Hire\u0085"),
                                  {"Weekly sync", {"Ship the beta", "Hire"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleCase {
    const char* name;
    QString answer;
    QString expected;
};

class ConciseTitleCases : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ConciseTitleCases, ShortensToALabel) {
    EXPECT_EQ(conciseTitle(GetParam().answer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ConciseTitleCases,
    ::testing::Values(
        TitleCase{"HeadingLabelAndBold", "## Title: Project **Kickoff**", "Project Kickoff"},
        TitleCase{"FirstNonBlankLine", "\n  \n  Budget review  \nsecond", "Budget review"},
        TitleCase{"TitleDashLabel", "TITLE - Roadmap", "Roadmap"},
        TitleCase{"SentenceOfLongLine",
                  "The launch moved to Monday. Everyone needs to update their calendars today.",
                  "The launch moved to Monday"},
        TitleCase{"WordsOfLongLineWithoutSentenceEnd",
                  "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike",
                  QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliet…")},
        TitleCase{"OverlongFirstSentenceFallsBackToWords",
                  "Supercalifragilistic expialidocious words keep going on and on and on forever. Next.",
                  QStringLiteral("Supercalifragilistic expialidocious words keep going on and on…")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConciseTitle, LongLineStartingWithAThirtyCharacterSentence) {
    const QString sentence = "Plans for the quarter ahead ok.";  // 31 characters with its full stop
    const QString line = sentence + " " + QString(80 - sentence.size() - 1, 'x');
    ASSERT_EQ(line.size(), 80);
    EXPECT_EQ(conciseTitle(line), "Plans for the quarter ahead ok");
}

TEST(GenerationSource, PicksTheTextARegenerationShapes) {
    const ShapedRendition prose{NoteStyle::prose, {"First para.", "  ", "Second para."}};
    const ShapedRendition outline{NoteStyle::outline, {"# Heading", "- point"}};
    const QString transcript = "raw words";
    const QString proseText = "First para.\n\nSecond para.";

    EXPECT_EQ(generationSource(prose, outline, NoteStyle::prose, transcript), transcript);
    EXPECT_EQ(generationSource(prose, std::nullopt, NoteStyle::outline, transcript), proseText);
    EXPECT_EQ(generationSource(outline, prose, NoteStyle::outline, transcript), proseText);
    EXPECT_EQ(generationSource(outline, std::nullopt, NoteStyle::outline, transcript), transcript);
    EXPECT_EQ(generationSource(outline, outline, NoteStyle::outline, transcript), transcript);
}

}  // namespace
}  // namespace vellis
