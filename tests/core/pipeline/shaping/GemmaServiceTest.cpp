#include "core/pipeline/shaping/GemmaService.h"

#include "core/pipeline/shaping/ShapingPrompts.h"

#include "fakes/ScriptedLlmRuntime.h"
#include "ManualClock.h"
#include "QtPrinting.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::ManualClock;
using testing::runTask;
using testing::ScriptedLlmModel;
using testing::ScriptedReply;

const QString kLongAnswer = QStringLiteral("# Notes\n\n- A point long enough to pass the minimum.");

class GemmaServiceTest : public ::testing::Test {
protected:
    GemmaService makeShaper(int budget = 12000) { return GemmaService(model, budget, clock); }

    QString structure(GemmaService& shaper, const QString& transcript, PartialTextCallback onPartial = {}) {
        return runTask(shaper.structure(transcript, NoteStyle::outline, std::move(onPartial), "OUT", "PRO"));
    }

    ManualClock clock;
    std::shared_ptr<ScriptedLlmModel> model = std::make_shared<ScriptedLlmModel>(&clock);
};

TEST_F(GemmaServiceTest, ShortAnswersAreRetriedWarmerWithTheReminder) {
    for (int i = 0; i < 3; ++i) model->queueText("# Notes");
    GemmaService shaper = makeShaper();

    EXPECT_EQ(structure(shaper, "talk"), "# Notes");

    const QString prompt = buildStructurePrompt("talk", NoteStyle::outline, "OUT", "PRO");
    EXPECT_EQ(model->messages(), QStringList({prompt, prompt + retryReminder(), prompt + retryReminder()}));
    ASSERT_EQ(model->sessions().size(), 3u);
    const LlmSamplerConfig expected[] = {{1, 40, 0.6}, {2, 80, 1.1}, {3, 120, 1.6}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(model->sessions()[i]->sampler.seed, expected[i].seed);
        EXPECT_EQ(model->sessions()[i]->sampler.topK, expected[i].topK);
        EXPECT_DOUBLE_EQ(model->sessions()[i]->sampler.temperature, expected[i].temperature);
        EXPECT_TRUE(model->sessions()[i]->closed);
    }
}

TEST_F(GemmaServiceTest, LongEnoughAnswerEndsTheRetriesAndIsSanitised) {
    model->queueText("# Notes");
    model->queueText("  ---\n" + kLongAnswer + "\n\nEnd of document.  ");
    GemmaService shaper = makeShaper();

    EXPECT_EQ(structure(shaper, "talk"), kLongAnswer);
    EXPECT_EQ(model->sessions().size(), 2u);
    EXPECT_FALSE(model->sessions()[0]->streamed);
}

TEST_F(GemmaServiceTest, StreamedDraftIsThrottledAndClearedBeforeARetry) {
    // Pieces arrive every 30 ms: the first always shows, then only after 90 ms have passed.
    model->queue(ScriptedReply{{"a", "b", "c", "d", "e"}, 30});
    model->queue(ScriptedReply{{kLongAnswer.left(20), kLongAnswer.mid(20)}, 100});
    GemmaService shaper = makeShaper();
    QStringList drafts;

    const QString result = structure(shaper, "talk", [&](const QString& draft) { drafts.append(draft); });

    EXPECT_EQ(result, kLongAnswer);
    EXPECT_EQ(drafts,
              QStringList({"a", "abcd", "abcde", "", kLongAnswer.left(20), kLongAnswer, kLongAnswer}));
    EXPECT_TRUE(model->sessions()[0]->streamed);
}

TEST_F(GemmaServiceTest, StreamedDraftIsShownUnsanitised) {
    model->queue(ScriptedReply{{"$x^2$ is ", "the square of x, written in LaTeX here."}});
    GemmaService shaper = makeShaper();
    QStringList drafts;

    const QString result = structure(shaper, "talk", [&](const QString& draft) { drafts.append(draft); });

    EXPECT_EQ(drafts.last(), "$x^2$ is the square of x, written in LaTeX here.");
    EXPECT_EQ(result, QStringLiteral("x² is the square of x, written in LaTeX here."));
}

TEST_F(GemmaServiceTest, LongTranscriptIsShapedChunkByChunk) {
    const QString first = QString(30, 'a') + ".";
    const QString second = QString(30, 'b') + ".";
    model->queueText(kLongAnswer + " one");
    model->queueText(kLongAnswer + " two");
    GemmaService shaper = makeShaper(40);
    QStringList drafts;

    const QString result =
        structure(shaper, first + " " + second, [&](const QString& d) { drafts.append(d); });

    EXPECT_EQ(result, kLongAnswer + " one\n\n" + kLongAnswer + " two");
    EXPECT_EQ(model->messages(),
              QStringList({"OUT\n\nTranscript:\n" + first, "OUT\n\nTranscript:\n" + second}));
    // The second chunk's draft follows the finished first chunk.
    EXPECT_EQ(drafts.last(), kLongAnswer + " one\n\n" + kLongAnswer + " two");
    EXPECT_TRUE(drafts.contains(kLongAnswer + " one"));
}

TEST_F(GemmaServiceTest, EmptyTranscriptIsShapedInOnePrompt) {
    model->queueText(kLongAnswer);
    GemmaService shaper = makeShaper();

    runTask(shaper.structure("", NoteStyle::prose, {}, "OUT", "PRO"));

    EXPECT_EQ(model->messages(), QStringList({"PRO\n\nTranscript:\n"}));
}

TEST_F(GemmaServiceTest, ChunkSummariesAreMergedByOneMoreGeneration) {
    const QString text = QString(60, 'a') + ". " + QString(60, 'b') + ".";
    model->queueText("First title\n- the first point\n- the second point");
    model->queueText("Second title\n- the third point of the talk");
    model->queueText("- merged first point\n- merged second point");
    GemmaService shaper = makeShaper(100);

    const ShapedSummary summary = runTask(shaper.summarize(text, "SUM"));

    EXPECT_EQ(summary.title, "First title");
    EXPECT_EQ(summary.points, QStringList({"merged first point", "merged second point"}));
    ASSERT_EQ(model->messages().size(), 3);
    EXPECT_EQ(model->messages()[0], "SUM\n\nText:\n" + QString(60, 'a') + ".");
    EXPECT_EQ(
        model->messages()[2],
        buildSummaryPrompt("- the first point\n- the second point\n- the third point of the talk", "SUM"));
}

TEST_F(GemmaServiceTest, ChunkSummaryFallsBackToTheFirstFiveCollectedPoints) {
    const QString text = QString(30, 'a') + ". " + QString(30, 'b') + ".";
    // Too many points to merge within the budget: the first five are kept, nothing more is asked.
    model->queueText("Title\n- point p1\n- point p2\n- point p3 and more");
    model->queueText("- point p4\n- point p5\n- point p6 and more");
    GemmaService shaper = makeShaper(40);

    const ShapedSummary summary = runTask(shaper.summarize(text, "SUM"));

    EXPECT_EQ(summary.title, "Title");
    EXPECT_EQ(summary.points,
              QStringList({"point p1", "point p2", "point p3 and more", "point p4", "point p5"}));
    EXPECT_EQ(model->sessions().size(), 2u);
}

TEST_F(GemmaServiceTest, TitleUsesTheFirst1200CharactersAndAcceptsAShortAnswer) {
    model->queueText("**Q3 plan**");
    GemmaService shaper = makeShaper();

    EXPECT_EQ(runTask(shaper.titleFor(QString(1500, 'n'))), "Q3 plan");
    EXPECT_EQ(model->messages(), QStringList({buildTitlePrompt(QString(1200, 'n'))}));
}

// The model answers some time after each message, as a real one does: every kind of generation
// still collects its answer, and streamed drafts still reach the caller.
TEST_F(GemmaServiceTest, AModelThatAnswersLaterGivesTheSameResults) {
    const QString first = QString(60, 'a') + ".";
    const QString second = QString(60, 'b') + ".";
    struct Case {
        const char* name;
        QStringList answers;
        int budget;
        std::function<QString(GemmaService&, QStringList& drafts)> run;
        QString expected;
    };
    const Case cases[] = {
        {"one prompt sent whole, retried once",
         {"# Notes", kLongAnswer},
         12000,
         [this](GemmaService& shaper, QStringList&) { return structure(shaper, "talk"); },
         kLongAnswer},
        {"chunks streamed",
         {kLongAnswer + " one", kLongAnswer + " two"},
         100,
         [&](GemmaService& shaper, QStringList& drafts) {
             return structure(shaper, first + " " + second, [&](const QString& d) { drafts.append(d); });
         },
         kLongAnswer + " one\n\n" + kLongAnswer + " two"},
        {"chunk summaries merged",
         {"First title\n- the first point of the whole talk", "- the second point of the whole long talk",
          "- one merged point that covers the whole talk"},
         100,
         [&](GemmaService& shaper, QStringList&) {
             const ShapedSummary summary = runTask(shaper.summarize(first + " " + second, "SUM"));
             return summary.title + " | " + summary.points.join(" | ");
         },
         "First title | one merged point that covers the whole talk"},
        {"title",
         {"**Q3 plan**"},
         12000,
         [](GemmaService& shaper, QStringList&) {
             return runTask(shaper.titleFor("the plan for the third quarter"));
         },
         "Q3 plan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_shared<ScriptedLlmModel>(&clock);
        model->answerDelayMs = 20;
        for (const QString& answer : c.answers) model->queueText(answer);
        GemmaService shaper = makeShaper(c.budget);
        QStringList drafts;
        EXPECT_EQ(c.run(shaper, drafts), c.expected);
        if (!drafts.isEmpty()) EXPECT_EQ(drafts.last(), c.expected);
        for (const auto& session : model->sessions()) EXPECT_TRUE(session->closed);
    }
}

TEST_F(GemmaServiceTest, RuntimeFailureClosesTheSessionAndReachesTheCaller) {
    model->queue(ScriptedReply{{"partial"}, 0, false, QStringLiteral("engine crashed")});
    GemmaService shaper = makeShaper();

    EXPECT_THROW(structure(shaper, "talk", [](const QString&) {}), LlmRuntimeError);
    ASSERT_EQ(model->sessions().size(), 1u);
    EXPECT_TRUE(model->sessions()[0]->closed);
}

TEST_F(GemmaServiceTest, HaltStopsTheRunningGenerationAndStartsNoFurtherChunk) {
    const QString text = QString(30, 'a') + ". " + QString(30, 'b') + ". " + QString(30, 'c') + ".";
    model->queueText(kLongAnswer + " one");
    model->queue(ScriptedReply{{"short"}, 0, true});
    GemmaService shaper = makeShaper(40);
    std::optional<QCoro::Task<>> halting;
    bool halted = false;
    model->onMessage = [&](int index) {
        if (index == 1) halting.emplace(shaper.haltAndWait().then([&] { halted = true; }));
    };

    const QString result = structure(shaper, text);
    testing::processEvents();

    EXPECT_TRUE(halted);
    EXPECT_EQ(model->stopRequests(), 1);
    // The short answer of the halted chunk is neither retried nor followed by the third chunk.
    EXPECT_EQ(model->sessions().size(), 2u);
    EXPECT_EQ(result, kLongAnswer + " one\n\nshort");
}

TEST_F(GemmaServiceTest, HaltWaitsForTheGenerationInFlightEvenWhenTheStopIsRefused) {
    model->queue(ScriptedReply{{"held"}, 0, true});
    model->refuseStop = true;
    GemmaService shaper = makeShaper();
    QCoro::Task<QString> shaping = shaper.structure("talk", NoteStyle::outline, {}, "OUT", "PRO");
    testing::processEvents();

    bool halted = false;
    QCoro::Task<> halting = shaper.haltAndWait().then([&] { halted = true; });
    testing::processEvents();
    EXPECT_FALSE(halted);
    EXPECT_EQ(model->stopRequests(), 1);

    model->releaseHeld();
    EXPECT_EQ(runTask(std::move(shaping)), "held");
    testing::processEvents();
    EXPECT_TRUE(halted);
    EXPECT_EQ(model->sessions().size(), 1u);
}

TEST_F(GemmaServiceTest, HaltedShaperStartsNothing) {
    GemmaService shaper = makeShaper();
    runTask(shaper.haltAndWait());

    EXPECT_EQ(structure(shaper, "talk"), "");
    EXPECT_TRUE(model->sessions().empty());
}

}  // namespace
}  // namespace vellis
