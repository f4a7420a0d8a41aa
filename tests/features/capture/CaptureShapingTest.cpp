#include "CaptureControllerFixture.h"

#include "base/framework/EnumNames.h"

#include <QVariantMap>

namespace vellis::testing {
namespace {

constexpr qint64 kMiB = 1'048'576;
const QString kShapingBody = QStringLiteral(
    "The transcript is saved, but shaping didn’t finish. Click “Finish note” to complete it — no need to "
    "transcribe again.");

QStringList textsOf(const QList<NoteBlock>& blocks) {
    QStringList texts;
    for (const NoteBlock& block : blocks) texts << block.text;
    return texts;
}

// Recordings shaped on the device with the speech fakes and the scripted language model.
class CaptureShapingTest : public CaptureControllerFixture {
protected:
    CaptureShapingTest() {
        // Pieces move the manual clock, so the shaping times and the memory probe run on it.
        runtime = std::make_shared<ScriptedLlmRuntime>(std::make_shared<ScriptedLlmModel>(&clock));
        runtime->answerDelayMs = 2;
        runtime->model()->answerDelayMs = 2;
        script->chunks = chunksOf(voicedPcm(2.5));
        QObject::connect(capture.get(), &StateNotifier::changed, [this] {
            const CaptureStage stage = capture->state().stage;
            if (stages.isEmpty() || stages.back() != stage) stages.append(stage);
            if (!capture->state().shapedDraft.isEmpty()) drafts.append(capture->state().shapedDraft);
        });
    }

    ScriptedLlmModel& model() { return *runtime->model(); }

    // Records the scripted audio, which the fake recogniser hears as `transcript`, and stops.
    std::optional<Note> recordAndShape(const QString& transcript = QStringLiteral("we planned the week")) {
        speech.answers = {transcript};
        stages.clear();
        drafts.clear();
        begin();
        deliverAll();
        const std::optional<QString> id = capture->state().activeNoteId;
        stop();
        if (!id) return std::nullopt;
        return note(*id);
    }

    QList<CaptureStage> stages;
    QStringList drafts;
};

TEST_F(CaptureShapingTest, AHeadingNamesTheNoteWithSummariesOffAndTheStagesRunStructuringSavingDone) {
    placeModels();
    settings().setGenerateSummaries(false);
    model().queue(ScriptedReply{
        {"# Weekly plan\n\n", "- book the venue for Friday\n", "- send the agenda to everyone"}});

    const std::optional<Note> saved = recordAndShape();
    ASSERT_TRUE(saved);
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    EXPECT_EQ(capture->state().savedNoteId, saved->id);
    EXPECT_EQ(saved->title, "Weekly plan");
    EXPECT_FALSE(saved->pending);
    EXPECT_EQ(textsOf(saved->blocks),
              (QStringList{"book the venue for Friday", "send the agenda to everyone"}));
    EXPECT_EQ(saved->blocks.front().type, NoteBlockType::bullet);
    EXPECT_TRUE(saved->summary.isEmpty());
    EXPECT_EQ(saved->rawTranscript, "we planned the week");
    ASSERT_TRUE(saved->captureStats);
    EXPECT_EQ(saved->captureStats->summarizeMs, 0);

    // The heading named it: no summary and no title request.
    EXPECT_EQ(model().messages().size(), 1);
    const QList<CaptureStage> tail = stages.mid(stages.indexOf(CaptureStage::transcribing));
    EXPECT_EQ(tail, (QList<CaptureStage>{CaptureStage::transcribing, CaptureStage::structuring,
                                         CaptureStage::saving, CaptureStage::done}));
    ASSERT_FALSE(drafts.isEmpty());
    EXPECT_TRUE(drafts.back().startsWith("# Weekly plan"));
}

TEST_F(CaptureShapingTest, TheTitleComesFromTheSummaryThenAHeadingThenTheModelThenTheBody) {
    placeModels();
    const QString body =
        QStringLiteral("- call the plumber about the kitchen sink\n- buy paint for the hall");
    const QString points = QStringLiteral("- call the plumber this week\n- buy paint for the hall");
    const QStringList summary{"call the plumber this week", "buy paint for the hall"};
    struct Case {
        const char* name;
        bool summaries;
        QList<ScriptedReply> replies;  // structure, then summary or title as asked
        QString title;
        QStringList summary;
        int messages;
    };
    const Case cases[] = {
        {"the summary's title",
         true,
         {ScriptedReply::text("# House jobs\n\n" + body),
          ScriptedReply::text("Title: Jobs around the house\n" + points)},
         "Jobs around the house",
         summary,
         2},
        {"a heading when the summary has no title",
         true,
         {ScriptedReply::text("# House jobs\n\n" + body), ScriptedReply::text(points)},
         "House jobs",
         summary,
         2},
        {"the model's answer",
         false,
         {ScriptedReply::text(body), ScriptedReply::text("Home repairs")},
         "Home repairs",
         {},
         2},
        {"the first block when the title request fails",
         false,
         {ScriptedReply::text(body), ScriptedReply{{}, 0, false, QStringLiteral("runtime gone")}},
         "call the plumber about the kitchen sink",
         {},
         2},
    };
    for (const Case& c : cases) {
        settings().setGenerateSummaries(c.summaries);
        const int before = int(model().messages().size());
        for (const ScriptedReply& reply : c.replies) model().queue(reply);
        const std::optional<Note> saved = recordAndShape();
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(capture->state().stage, CaptureStage::done) << c.name;
        EXPECT_EQ(saved->title, c.title) << c.name;
        EXPECT_EQ(saved->summary, c.summary) << c.name;
        EXPECT_FALSE(saved->pending) << c.name;
        EXPECT_EQ(model().messages().size() - before, c.messages) << c.name;
    }
}

TEST_F(CaptureShapingTest, AFailedStructuringLeavesTheNotePendingWithItsTranscript) {
    placeModels();
    model().queue(ScriptedReply{{"# Half"}, 0, false, QStringLiteral("out of memory")});
    const std::optional<Note> saved = recordAndShape();
    ASSERT_TRUE(saved);
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_EQ(capture->state().error, "Processing failed.\nout of memory");
    processEvents(10);
    const std::optional<Note> kept = note(saved->id);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->pending);
    EXPECT_EQ(kept->rawTranscript, "we planned the week");
    EXPECT_EQ(textsOf(kept->blocks), QStringList{kShapingBody});
}

TEST_F(CaptureShapingTest, ADiscardWhileShapingWritesNothingMore) {
    placeModels();
    model().queue(ScriptedReply{{"# Plan\n\n- a point long enough to keep the shaper happy"}, 0, true});
    speech.answers = {"we planned the week"};
    begin();
    deliverAll();
    const QString id = *capture->state().activeNoteId;
    bool stopped = false;
    auto stopping = [](std::shared_ptr<CaptureController> capture, bool* stopped) -> QCoro::Task<> {
        co_await capture->stop();
        *stopped = true;
    }(capture, &stopped);
    ASSERT_TRUE(waitUntil([this] {
        return capture->state().stage == CaptureStage::structuring && !drafts.isEmpty();
    })) << enumName(capture->state().stage).toStdString()
        << " " << drafts.size();
    runTask(capture->discard());
    // The abandoned generation runs to its end; what it brings back is dropped.
    model().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_EQ(capture->state().stage, CaptureStage::preparing);
    EXPECT_EQ(note(id), std::nullopt);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(CaptureShapingTest, StatisticsFollowTheTableWithThePeakMemoryFromTheProbesSamples) {
    settings().setAsrModel(AsrModel::largeTurbo);
    settings().setSegmentSeconds(22);
    placeModels();
    const qint64 startMs = clock.nowMs();
    // The figures move with the manual clock: the probe's sample 15 s into shaping sees the peak,
    // and the battery has run down by the time the statistics are built.
    host->deviceStats = [this, startMs] {
        const qint64 elapsed = clock.nowMs() - startMs;
        QVariantMap stats{{"deviceModel", "Test Laptop"}, {"macosVersion", "Debian 12"}};
        stats["batteryLevel"] = elapsed < 20'000 ? 80 : 77;
        stats["batteryTemperatureC"] = elapsed < 20'000 ? 30.0 : 31.5;
        stats["physFootprintBytes"] = qint64(elapsed == 15'000 ? 450 : 200) * kMiB;
        stats["availableBytes"] = qint64(3'000) * kMiB;
        return QVariant(stats);
    };
    const QString shaped = QStringLiteral("# Weekly plan\n\n- book the venue for Friday");
    CapturedLogCategory memoryLines(QStringLiteral("vellis.capture.memory"));
    model().queue(
        ScriptedReply{{"# Weekly plan\n\n", "- book the venue for Friday"}, 15'000, false, std::nullopt, 20});
    model().queue(ScriptedReply{{"Venue for the week\n", "- Friday is the day for the venue"}, 700});
    speech.answers = {"we planned", "the week"};
    // Cut at the pause after 22 s, then a tail of 2.5 s.
    script->chunks = chunksOf(voicedPcm(23) + silentPcm(0.5) + voicedPcm(2));

    const std::optional<Note> saved = recordAndShape();
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->captureStats);
    const CaptureStats& stats = *saved->captureStats;
    EXPECT_EQ(stats.asrModel, "largeTurbo");
    EXPECT_EQ(stats.formatModel, "Gemma4 E2B");
    // What really ran: the recogniser on the CPU, and the model where the runtime opened it.
    EXPECT_EQ(stats.asrBackend, "CPU");
    EXPECT_EQ(stats.formatBackend, runtime->model()->openedOn == LlmBackend::Gpu ? "GPU" : "CPU");
    EXPECT_EQ(stats.segmentTargetSeconds, 22);
    EXPECT_DOUBLE_EQ(stats.audioSeconds, 25.5);
    EXPECT_EQ(stats.segmentCount, 2);
    EXPECT_EQ(stats.chunkMs.size(), 2);
    EXPECT_EQ(stats.transcriptionMs, stats.chunkMs[0] + stats.chunkMs[1]);
    EXPECT_EQ(stats.structureMs, 30'000);
    EXPECT_EQ(stats.summarizeMs, 1'400);
    EXPECT_EQ(stats.transcriptChars, QString("we planned the week").size());
    EXPECT_EQ(stats.outputChars, shaped.size() + QString("Venue for the week").size() +
                                     QString("Friday is the day for the venue").size());
    EXPECT_EQ(stats.uploadBytes, 0);
    EXPECT_EQ(stats.uploadMs, 0);
    EXPECT_EQ(stats.totalMs, 31'400);
    EXPECT_EQ(stats.batteryConsumedPct, 3);
    EXPECT_EQ(stats.maxBatteryTempC, 31.5);
    EXPECT_EQ(stats.deviceModel, "Test Laptop");
    EXPECT_EQ(stats.androidVersion, "Debian 12");
    EXPECT_EQ(stats.peakMemoryBytes, 450 * kMiB);
    EXPECT_EQ(saved->title, "Venue for the week");
    EXPECT_EQ(saved->summary, QStringList{"Friday is the day for the venue"});
    // The live transcript was completed at its own pace while the note was shaped.
    EXPECT_EQ(capture->state().liveTranscript, "we planned the week");
    // The probe's line went to its logging category, never to the event log.
    EXPECT_EQ(memoryLines.messages(),
              QStringList{"[mem] peak footprint: 450 MB  min available: 3000 MB  limit: 4096 MB"});
    log.waitForWrites();
    EXPECT_FALSE(QString::fromUtf8(readFileBytes(folder.file(EventLog::currentFileName))).contains("[mem]"));
}

}  // namespace
}  // namespace vellis::testing
