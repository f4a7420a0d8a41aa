/*
 * Runs captures against a scripted cloud service and checks what the person sees, what the note
 * keeps and what the service was sent. A test queues one script for the transcription and, where
 * the run gets that far, one for the structuring, then records or imports. Held scripts let a test
 * act in the middle of a request, and the test clock moves the capture's own time limits without
 * waiting. Failed runs may still be tidying up when the import returns, so their notes are read
 * after settle().
 */
#include "CaptureCloudFixture.h"

#include "MediaFixtures.h"
#include "base/framework/AppPaths.h"
#include "base/framework/EnumNames.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "core/pipeline/shaping/ShapingPrompts.h"
#include "features/capture/settings/CaptureSettingEnums.h"
#include "features/capture/settings/PromptSettingsController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellis::testing {
namespace {

using Json = nlohmann::ordered_json;

// Body of a pending note whose transcript was stored before the service refused to structure it.
const QString kShapingBody = QStringLiteral(
    "The transcript is saved, but shaping didn’t finish. Click “Finish note” to complete it — no need to "
    "transcribe again.");
// Used for both kinds of 429 answer, whether the whole service or this account is busy.
const QString kBusyBody = QStringLiteral(
    "Cloud processing was busy — only one note at a time can be processed in the cloud. Your recording is "
    "saved; click “Generate from audio” to try again.");
// Stands alone as the error of a failed redo; on a new note kSavedTail follows it, because there
// the person has to know where the recording went.
const QString kOffline = QStringLiteral("Couldn’t reach cloud processing — you appear to be offline.");
const QString kSavedTail =
    QStringLiteral(" Your recording is saved — open it and click “Generate from audio” to try again.");
// Body left by the clean-up when a run ends in an error that is no refusal by the service,
// including a transcript without words.
const QString kFailedWithRecordingBody = QStringLiteral(
    "Processing didn’t finish, but your recording is saved. Open the ⋯ menu and click “Generate from audio” "
    "to try again.");

// Runs an import beside the test, which can then act while the script is held. The parameters are
// taken by value and so live in the coroutine's frame; the flag is a pointer and has to outlive
// the task. It stays false if the import throws.
QCoro::Task<> importInBackground(std::shared_ptr<CaptureController> capture, QString path,
                                 std::optional<QString> redo, bool* done) {
    co_await capture->importAudio(std::move(path), std::move(redo));
    *done = true;
}

// The same for stop(), which does not return until processing has ended and would otherwise block
// a test whose script is held.
QCoro::Task<> stopInBackground(std::shared_ptr<CaptureController> capture, bool* done) {
    co_await capture->stop();
    *done = true;
}

class CaptureCloudTest : public CaptureCloudFixture {
protected:
    // An audio file of the person's own, outside the app's folders.
    QString ownFile(const QString& name = QStringLiteral("talk.m4a"), qsizetype bytes = 3'000) {
        // The bytes are filler, not media, so imports of this file have no length that could be
        // read from it.
        const QString path = folder.file(name);
        writeFileBytes(path, QByteArray(bytes, 'x'));
        return path;
    }

    // The note the last capture worked on, read from the states it went through.
    std::optional<QString> noteSeen() const {
        // A capture that has ended no longer names an active note, so the id is taken from the
        // first earlier state that had one. This works because the fixture empties the list before
        // each run.
        for (const CaptureState& state : states)
            if (state.activeNoteId) return state.activeNoteId;
        return std::nullopt;
    }

    // Returns a copy of the first recorded state at this stage. Nothing returned means that the
    // run never passed through the stage, which some tests check for.
    std::optional<CaptureState> firstStateAt(CaptureStage stage) const {
        for (const CaptureState& state : states)
            if (state.stage == stage) return state;
        return std::nullopt;
    }

    // Lets the clean-up of a failed placeholder run to its end.
    void settle() {
        // The condition is never true, so waitUntil spends its whole time limit running the event
        // loop. Its false result is expected and ignored.
        processEvents(20);
        waitUntil([] { return false; }, 30);
    }
};

// --- The whole road ---

TEST_F(CaptureCloudTest, ARecordingIsUploadedTranscribedAndStructuredIntoAFinishedNote) {
    // The service reports 9 seconds for a recording of 2, so that the check of the stored length
    // further down can tell the two apart.
    cloud->transcribeScripts.push_back(
        transcribing("we planned the week", 4'000,
                     Json{{"audioSeconds", 9.0}, {"asrModel", "cloud-asr"}, {"transcriptionMs", 1'200}}));
    cloud->structureScripts.push_back(
        structuring({"# Weekly plan\n\n", "- book the venue\n", "- send the agenda"},
                    "Title: Plans for the week\n- the venue\n- the agenda",
                    Json{{"structureMs", 800}, {"formatModel", "cloud-llm"}}));

    const QString id = recordAndStop();
    const CaptureState& end = capture->state();
    ASSERT_EQ(end.stage, CaptureStage::done) << end.error.value_or("").toStdString();
    EXPECT_EQ(end.savedNoteId, id);
    // The recording stage is missing from the list because recordAndStop() empties it just before
    // stop().
    EXPECT_EQ(stages,
              (QList<CaptureStage>{CaptureStage::uploading, CaptureStage::transcribing,
                                   CaptureStage::structuring, CaptureStage::saving, CaptureStage::done}));

    // The service held the file before it began transcribing, then the chunks came in.
    const std::optional<CaptureState> uploaded = firstStateAt(CaptureStage::transcribing);
    // The first transcribing state comes when the upload reaches 4,000 of 4,000 bytes, before the
    // service has sent a chunk. That is why it still counts as preparing.
    ASSERT_TRUE(uploaded);
    EXPECT_TRUE(uploaded->cloudPreparing);
    EXPECT_EQ(uploaded->uploadedBytes, 4'000);
    EXPECT_EQ(uploaded->uploadTotalBytes, 4'000);
    // Searches from the back for the last transcribing state. Dereferencing the result is sound
    // because the assertion above has already found a state at this stage.
    const CaptureState& lastTranscribing =
        *std::find_if(states.rbegin(), states.rend(),
                      [](const CaptureState& s) { return s.stage == CaptureStage::transcribing; });
    EXPECT_FALSE(lastTranscribing.cloudPreparing);
    // The script's second chunk repeats the first word, "we planned the week", yet the state lists
    // only what was new in it. The index counts finished chunks: the service's index 1 becomes 2
    // of 2.
    EXPECT_EQ(lastTranscribing.cloudTranscriptChunks, (QStringList{"we", "planned the week"}));
    EXPECT_EQ(lastTranscribing.transcribeChunkIndex, 2);
    EXPECT_EQ(lastTranscribing.transcribeChunkTotal, 2);

    const std::optional<Note> saved = note(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "Plans for the week");
    EXPECT_EQ(textsOf(saved->blocks), (QStringList{"book the venue", "send the agenda"}));
    EXPECT_EQ(saved->summary, (QStringList{"the venue", "the agenda"}));
    EXPECT_EQ(saved->rawTranscript, "we planned the week");
    EXPECT_FALSE(saved->pending);
    // The recording's own length stays: the service's only fills in an unknown one.
    ASSERT_TRUE(saved->audioDurationMs);
    // Near 2,000 ms rather than the 9,000 ms the service reported.
    EXPECT_NEAR(double(*saved->audioDurationMs), 2'000, 50);
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
    ASSERT_TRUE(saved->captureStats);
    EXPECT_EQ(saved->captureStats->asrBackend, "Cloud");
    EXPECT_EQ(saved->captureStats->asrModel, "cloud-asr");
    EXPECT_EQ(saved->captureStats->formatModel, "cloud-llm");
    EXPECT_EQ(saved->captureStats->transcriptionMs, 1'200);
    EXPECT_EQ(saved->captureStats->structureMs, 800);
    // This figure matches the progress the script reported for the upload.
    EXPECT_EQ(saved->captureStats->uploadBytes, 4'000);

    ASSERT_EQ(cloud->transcribeCalls.size(), 1);
    const CloudTranscribeArgs& sent = cloud->transcribeCalls.front();
    // The service was given the very file the note keeps.
    EXPECT_EQ(sent.audioPath, *saved->audioPath);
    EXPECT_EQ(sent.mode, "speed");
    EXPECT_FALSE(sent.diarize);
    EXPECT_NEAR(sent.durationMs, 2'000, 50);
    ASSERT_EQ(cloud->structureCalls.size(), 1);
    const CloudStructureArgs& shaped = cloud->structureCalls.front();
    EXPECT_EQ(shaped.text, "we planned the week");
    EXPECT_EQ(shaped.style, "outline");
    EXPECT_FALSE(shaped.summaryOnly);
    // The transcript has no speaker labels, so the prompt must not ask for them.
    EXPECT_FALSE(shaped.outline.contains("Speaker 1"));
    EXPECT_EQ(cloud->cancelledRuns, 0);
    EXPECT_TRUE(pendingRawFiles().isEmpty());
    EXPECT_TRUE(logged("capture.cloud-fallback").isEmpty());
}

// With no chunks the recording is empty. The capture has to notice this itself, since no script is
// queued to answer an upload.
TEST_F(CaptureCloudTest, ARecordingThatLeftNoAudioEndsWithoutAnUpload) {
    script->chunks.clear();
    begin();
    stop();
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_EQ(capture->state().error, "Couldn’t capture audio to process.");
    EXPECT_TRUE(cloud->transcribeCalls.isEmpty());
}

// --- Failures, as the table of outcomes gives them ---

struct TranscribeFailure {
    const char* name;
    // The steps that answer the single transcription request of a round.
    QList<CloudStep> script;
    // A new note:
    CaptureStage stage;
    QString error;  // empty: none
    bool busy;
    // Tells the two 429 answers apart: true for zov_busy_global, false for zov_busy, where this
    // account's own other note is in the way.
    bool busyGlobal;
    QString title;
    QString body;
    QString logLine;  // empty: nothing logged
    // A re-transcription of a finished note:
    QString redoError;
};

// One table serves two tests, so a new note and a redo meet the same answers. On a new note a 429
// ends in an error that offers a retry, while status 0 and other refusals end as done with a
// pending note. Failures that are not the service's, and blank transcripts, end in a plain error.
// A redo ends in an error in each row, as there is a finished note to leave alone.
const QList<TranscribeFailure>& transcribeFailures() {
    static const QList<TranscribeFailure> cases{
        {"busy for everyone",
         {CloudStep::upload(10, 10), CloudStep::refuse(429, "zov_busy_global")},
         CaptureStage::error,
         "Cloud processing is at capacity right now.",
         true,
         true,
         "Voice note",
         kBusyBody,
         "transcribe 429 zov_busy_global",
         "Cloud processing is busy right now. Try again in a moment."},
        {"busy for this account",
         {CloudStep::refuse(429, "zov_busy")},
         CaptureStage::error,
         "Another note is still being processed in the cloud.",
         true,
         false,
         "Voice note",
         kBusyBody,
         "transcribe 429 zov_busy",
         "Cloud processing is busy right now. Try again in a moment."},
        {"no answer",
         {CloudStep::refuse(0, "network error: host unreachable")},
         CaptureStage::done,
         "",
         false,
         false,
         "Voice note",
         kOffline + kSavedTail,
         "transcribe 0 network error: host unreachable",
         kOffline},
        {"another status",
         {CloudStep::refuse(500, "processing failed")},
         CaptureStage::done,
         "",
         false,
         false,
         "Voice note",
         "Cloud processing couldn’t finish." + kSavedTail,
         "transcribe 500 processing failed",
         "Cloud processing couldn’t finish. The note is unchanged."},
        {"not the service's error",
         {CloudStep::fail("socket torn")},
         CaptureStage::error,
         "Cloud processing failed.\nsocket torn",
         false,
         false,
         "Voice note",
         kFailedWithRecordingBody,
         "transcribe VellisError",
         "Cloud processing failed.\nsocket torn"},
        {"a transcript of blanks",
         {CloudStep::transcript(" \n "), CloudStep::done()},
         CaptureStage::error,
         "No speech was detected.",
         false,
         false,
         "Voice note",
         kFailedWithRecordingBody,
         "",
         "No speech was detected."},
    };
    return cases;
}

TEST_F(CaptureCloudTest, AFailedTranscriptionOfANewNoteFollowsTheTable) {
    for (const TranscribeFailure& c : transcribeFailures()) {
        cloud->transcribeScripts.push_back(c.script);
        // The log grows from round to round. Remembering its length lets mid() below pick out the
        // lines of this round.
        const int loggedBefore = int(logged("capture.cloud-fallback").size());
        import(ownFile());
        // Taken from the recorded states, because the final state names no active note in these
        // cases.
        const std::optional<QString> id = noteSeen();
        ASSERT_TRUE(id) << c.name;
        // In the rows that end in an error, the note's title and body are settled by a clean-up
        // that may outlast the import.
        settle();
        const CaptureState& end = capture->state();
        EXPECT_EQ(end.stage, c.stage) << c.name;
        EXPECT_EQ(end.error.value_or(""), c.error) << c.name;
        EXPECT_EQ(end.cloudBusy, c.busy) << c.name;
        EXPECT_EQ(end.cloudBusyGlobal, c.busyGlobal) << c.name;
        EXPECT_EQ(end.activeNoteId, std::nullopt) << c.name;
        if (c.stage == CaptureStage::done) EXPECT_EQ(end.savedNoteId, id) << c.name;
        const std::optional<Note> kept = note(*id);
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(kept->title, c.title) << c.name;
        EXPECT_TRUE(kept->pending) << c.name;
        // A list with one entry: the explanation has replaced the placeholder's body and is its
        // sole block.
        EXPECT_EQ(textsOf(kept->blocks), QStringList{c.body}) << c.name;
        ASSERT_TRUE(kept->audioPath) << c.name;
        EXPECT_TRUE(QFile::exists(*kept->audioPath)) << c.name;
        const QStringList lines = logged("capture.cloud-fallback").mid(loggedBefore);
        if (c.logLine.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(lines.size(), 1) << c.name;
            // Compares the end of the line only, as other text stands before the event's name.
            EXPECT_TRUE(lines.front().endsWith(" capture.cloud-fallback " + c.logLine))
                << c.name << ": " << lines.front().toStdString();
        }
        // The busy ending keeps the note for a retry on the device.
        if (c.busy) EXPECT_TRUE(capture->createdNote()) << c.name;
    }
    // No row may reach structuring, not even the blank transcript, whose stream ended normally.
    EXPECT_TRUE(cloud->structureCalls.isEmpty());
}

TEST_F(CaptureCloudTest, AFailedTranscriptionOfAFinishedNoteLeavesItUnchanged) {
    // One note for the whole table. Each round must leave it as it was, or the next would start
    // from a damaged one.
    const QString id = storedNote("My own title", false, "old words");
    for (const TranscribeFailure& c : transcribeFailures()) {
        cloud->transcribeScripts.push_back(c.script);
        import(QString(), id);
        settle();
        const CaptureState& end = capture->state();
        // Even the answers that end as done on a new note are errors here, and none of them offers
        // the busy retry.
        EXPECT_EQ(end.stage, CaptureStage::error) << c.name;
        EXPECT_EQ(end.error.value_or(""), c.redoError) << c.name;
        EXPECT_FALSE(end.cloudBusy) << c.name;
        const std::optional<Note> kept = note(id);
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(kept->title, "My own title") << c.name;
        EXPECT_FALSE(kept->pending) << c.name;
        EXPECT_EQ(textsOf(kept->blocks), QStringList{"old body"}) << c.name;
        EXPECT_EQ(kept->rawTranscript, "old words") << c.name;
        EXPECT_TRUE(QFile::exists(*kept->audioPath)) << c.name;
    }
    // A version was stored before the first attempt; the unchanged note needs no second one.
    EXPECT_EQ(runTask(store->repositories.versions->getNoteVersions(id)).size(), 1);
}

TEST_F(CaptureCloudTest, AFailedStructuringKeepsTheTranscriptOnAPendingNote) {
    // In these rows the transcription has succeeded, so the transcript must survive whatever the
    // structuring does. The first row sends half a heading before refusing, to show that a partial
    // draft does not become the body. In the last row the stream itself ends well, but its
    // statistics hold text where a number belongs; reading them fails, which ends in an error
    // without a fallback line.
    const struct {
        const char* name;
        QList<CloudStep> script;
        CaptureStage stage;
        QString error;
        QString body;
        QString logLine;
    } cases[] = {
        {"refused",
         {CloudStep::token("# Half"), CloudStep::refuse(500, "model crashed")},
         CaptureStage::done,
         "",
         kShapingBody,
         "structure 500 model crashed"},
        {"busy",
         {CloudStep::refuse(429, "zov_busy")},
         CaptureStage::done,
         "",
         kShapingBody,
         "structure 429 zov_busy"},
        // The clean-up keeps a note holding its transcript as it is.
        {"not the service's error",
         {CloudStep::fail("stream cut")},
         CaptureStage::error,
         "Cloud processing failed.\nstream cut",
         "Transcribing in the cloud…",
         "structure VellisError"},
        {"statistics of the wrong type",
         structuring({"# Plan\n\n- a point"}, "", Json{{"structureMs", "slow"}}), CaptureStage::error,
         "Could not import the audio.\n\"structureMs\" is not a number", "Transcribing in the cloud…", ""},
    };
    for (const auto& c : cases) {
        cloud->transcribeScripts.push_back(transcribing("we planned the week"));
        cloud->structureScripts.push_back(c.script);
        const int loggedBefore = int(logged("capture.cloud-fallback").size());
        import(ownFile());
        // The rows ending in an error name no saved note, so the id comes from the recorded states
        // here too.
        const std::optional<QString> id = noteSeen();
        ASSERT_TRUE(id) << c.name;
        settle();
        const CaptureState& end = capture->state();
        EXPECT_EQ(end.stage, c.stage) << c.name;
        EXPECT_TRUE(end.error.value_or("").startsWith(c.error))
            << c.name << ": " << end.error.value_or("").toStdString();
        if (c.stage == CaptureStage::done) EXPECT_EQ(end.savedNoteId, id) << c.name;
        const std::optional<Note> kept = note(*id);
        ASSERT_TRUE(kept) << c.name;
        EXPECT_TRUE(kept->pending) << c.name;
        // The title stays the placeholder's, unlike after a failed transcription, where it becomes
        // "Voice note".
        EXPECT_EQ(kept->title, "Processing…") << c.name;
        EXPECT_EQ(kept->rawTranscript, "we planned the week") << c.name;
        EXPECT_EQ(textsOf(kept->blocks), QStringList{c.body}) << c.name;
        const QStringList lines = logged("capture.cloud-fallback").mid(loggedBefore);
        if (c.logLine.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(lines.size(), 1) << c.name;
            EXPECT_TRUE(lines.front().endsWith(c.logLine)) << c.name << ": " << lines.front().toStdString();
        }
    }
}

TEST_F(CaptureCloudTest, AFailedStructuringOfAFinishedNoteLeavesItUnchanged) {
    const QString id = storedNote("My own title", false, "old words");
    cloud->transcribeScripts.push_back(transcribing("new words"));
    // A token arrives before the refusal, so a draft already exists that must not reach the
    // finished note, and neither must the new transcript.
    cloud->structureScripts.push_back({CloudStep::token("# New"), CloudStep::refuse(500, "model crashed")});
    import(QString(), id);
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_EQ(capture->state().error, "Cloud processing couldn’t finish. The note is unchanged.");
    const std::optional<Note> kept = note(id);
    EXPECT_EQ(kept->rawTranscript, "old words");
    EXPECT_EQ(textsOf(kept->blocks), QStringList{"old body"});
    EXPECT_FALSE(kept->pending);
}

TEST_F(CaptureCloudTest, ARetranscribedFinishedNoteKeepsItsTitleAndItsRecording) {
    // With this setting off a new note would lose its recording once finished, so the checks at
    // the end show that a redo differs.
    settings().setKeepSourceAudio(false);
    const QString id = storedNote("My own title", false, "old words");
    // The 99 seconds would be 99,000 ms. The note already knows its length of 1,000 ms, so the
    // service's figure must be dropped.
    cloud->transcribeScripts.push_back(transcribing("new words", 2'000, Json{{"audioSeconds", 99.0}}));
    // Offers two rival titles, one in the heading and one in the summary, neither of which may
    // replace the person's own.
    cloud->structureScripts.push_back(
        structuring({"# Another title\n\n- the new point"}, "Title: Summary title"));
    import(QString(), id);
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    const std::optional<Note> saved = note(id);
    EXPECT_EQ(saved->title, "My own title");
    EXPECT_EQ(saved->rawTranscript, "new words");
    EXPECT_EQ(textsOf(saved->blocks), QStringList{"the new point"});
    // A redo sends the stored length and keeps the recording whatever the setting says.
    ASSERT_EQ(cloud->transcribeCalls.size(), 1);
    EXPECT_EQ(cloud->transcribeCalls.front().durationMs, 1'000);
    EXPECT_EQ(saved->audioDurationMs, 1'000);
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
}

// --- Progress: estimates, chunks, the draft ---

TEST_F(CaptureCloudTest, EstimatesFollowTheModeAndStayWithinOnePointFiveSecondsAndThirtyMinutes) {
    // An estimate is the first number plus the second times the file's bytes, then limited to
    // 1,500 to 1,800,000 ms. For the 3,000 bytes of ownFile() the preparation comes to
    // 3,000,000,000 and is cut to 1,800,000; speed gives 900 and is raised to 1,500; accuracy
    // gives 7,200,000 and is cut to 1,800,000.
    cloud->estimate = ZovEstimate{.prep = {0, 1e6, 3}, .speed = {900, 0, 5}, .accuracy = {7'200'000, 0, 1}};
    const struct {
        const char* name;
        bool detectSpeakers;
        CloudAsrMode mode;
        QString modeSent;
        bool diarize;
        qint64 asrMs;
    } cases[] = {
        {"speed", false, CloudAsrMode::speed, "speed", false, 1'500},
        {"accuracy", false, CloudAsrMode::accuracy, "accuracy", true && false, 1'800'000},
        {"speakers force speed", true, CloudAsrMode::accuracy, "speed", true, 1'500},
    };
    for (const auto& c : cases) {
        // Both settings are set anew in each round, since they carry over from the one before.
        // Detecting speakers overrides the chosen accuracy mode, so the third row expects the
        // speed estimate.
        settings().setDetectSpeakers(c.detectSpeakers);
        settings().setCloudAsrMode(c.mode);
        QList<CloudStep> script = transcribing("words");
        script.front() = script.front().after(40);  // the estimate answers first
        cloud->transcribeScripts.push_back(script);
        cloud->structureScripts.push_back(structuring({"# Words\n\n- a point about words"}));
        import(ownFile());
        ASSERT_EQ(capture->state().stage, CaptureStage::done) << c.name;
        const std::optional<CaptureState> uploaded = firstStateAt(CaptureStage::transcribing);
        ASSERT_TRUE(uploaded) << c.name;
        EXPECT_EQ(uploaded->transcribeEstimateMs, c.asrMs) << c.name;
        EXPECT_EQ(uploaded->prepEstimateMs, 1'800'000) << c.name;
        // The calls pile up over the rounds, so the last one belongs to this import.
        const CloudTranscribeArgs& sent = cloud->transcribeCalls.back();
        EXPECT_EQ(sent.mode, c.modeSent) << c.name;
        EXPECT_EQ(sent.diarize, c.diarize) << c.name;
        // A new import sends no length.
        EXPECT_EQ(sent.durationMs, 0) << c.name;
    }
}

TEST_F(CaptureCloudTest, AHangingEstimateNeverHoldsUpTheUploadAndComesTooLateToShow) {
    cloud->estimate = ZovEstimate{.prep = {5'000, 0, 1}, .speed = {6'000, 0, 1}};
    // Long enough for the whole scripted import to finish first.
    cloud->estimateDelayMs = 300;
    cloud->transcribeScripts.push_back(transcribing("words"));
    cloud->structureScripts.push_back(structuring({"# Words\n\n- a point about words"}));
    import(ownFile());
    ASSERT_EQ(capture->state().stage, CaptureStage::done);
    // Still unanswered when the note is done, which proves that the capture did not wait for it.
    // The zeros below mean that no estimate was known.
    EXPECT_EQ(cloud->estimatesAnswered, 0);
    const std::optional<CaptureState> uploaded = firstStateAt(CaptureStage::transcribing);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->transcribeEstimateMs, 0);
    EXPECT_EQ(uploaded->prepEstimateMs, 0);
    // A copy of the finished state, taken before the late answer comes in, to be compared with the
    // state after it.
    const CaptureState done = capture->state();
    ASSERT_TRUE(waitUntil([this] { return cloud->estimatesAnswered == 1; }));
    // Gives a late handler the chance to run, so that a wrong update would show in the comparison.
    processEvents(3);
    EXPECT_EQ(capture->state(), done);
}

TEST_F(CaptureCloudTest, AnEstimateArrivingAfterThreeSecondsOfTheCapturesClockIsNotShown) {
    cloud->estimate = ZovEstimate{.prep = {5'000, 0, 1}, .speed = {6'000, 0, 1}};
    cloud->estimateDelayMs = 30;
    QList<CloudStep> script = transcribing("words");
    // Holds the upload before its first progress report, so the capture is still waiting when the
    // estimate arrives.
    script.prepend(CloudStep::hold());
    cloud->transcribeScripts.push_back(script);
    cloud->structureScripts.push_back(structuring({"# Words\n\n- a point about words"}));
    bool done = false;
    auto importing = importInBackground(capture, ownFile(), std::nullopt, &done);
    ASSERT_TRUE(waitUntil([this] { return cloud->holding == 1; }));
    // Moves the capture's clock to the limit while the request is held. The estimate itself needs
    // just a moment of real time, so it is the capture's clock that makes it late.
    clock.advance(3'000);
    ASSERT_TRUE(waitUntil([this] { return cloud->estimatesAnswered == 1; }));
    cloud->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<CaptureState> uploaded = firstStateAt(CaptureStage::transcribing);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->transcribeEstimateMs, 0);
    EXPECT_EQ(uploaded->prepEstimateMs, 0);
    // The time limit must not leave a timer behind once the capture is over.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(CaptureCloudTest, AnUploadOfUnknownSizeIsTimedToTheEndOfTheStream) {
    // A total of 0 gives the capture no size to measure against, so 0 of 0 must not count as a
    // finished upload. The transcript then arrives while the stage is still uploading.
    cloud->transcribeScripts.push_back(
        {CloudStep::upload(0, 0), CloudStep::transcript("words"), CloudStep::done()});
    cloud->structureScripts.push_back(structuring({"# Words\n\n- a point about words"}));
    import(ownFile());
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    // The end of the upload was never seen: the service never showed as preparing.
    EXPECT_FALSE(firstStateAt(CaptureStage::transcribing));
}

TEST_F(CaptureCloudTest, TheServicesLengthFillsInAnImportsUnknownDuration) {
    // 12.3456 seconds are 12,345.6 ms and round to 12,346. A length of 0 counts as unknown, just
    // like statistics without one, so the note's duration stays empty rather than becoming zero.
    const struct {
        Json stats;
        std::optional<qint64> durationMs;
    } cases[] = {
        {Json{{"audioSeconds", 12.3456}}, 12'346},
        {Json{{"audioSeconds", 0}}, std::nullopt},
        {Json{{"transcriptionMs", 5}}, std::nullopt},
    };
    for (const auto& c : cases) {
        cloud->transcribeScripts.push_back(transcribing("words", 4'000, c.stats));
        cloud->structureScripts.push_back(structuring({"# Words\n\n- a point about words"}));
        import(ownFile());
        ASSERT_EQ(capture->state().stage, CaptureStage::done) << c.stats.dump();
        EXPECT_EQ(note(*capture->state().savedNoteId)->audioDurationMs, c.durationMs) << c.stats.dump();
    }
}

TEST_F(CaptureCloudTest, TheDraftShowsTheFirstPieceAtOnceThenAtMostEveryNinetyMillisecondsThenWhole) {
    cloud->transcribeScripts.push_back(transcribing("words"));
    // The hold splits the tokens into two groups, with the clock standing still inside each. The
    // first token shows at once, and "rds" follows too soon to be shown.
    cloud->structureScripts.push_back({CloudStep::token("# Wo"), CloudStep::token("rds\n\n"),
                                       CloudStep::hold(), CloudStep::token("- a point"),
                                       CloudStep::token(" about words"), CloudStep::done()});
    bool done = false;
    auto importing = importInBackground(capture, ownFile(), std::nullopt, &done);
    ASSERT_TRUE(waitUntil([this] { return cloud->holding == 1; }));
    EXPECT_EQ(drafts, QStringList{"# Wo"});
    // After 90 ms the next token may show, and it brings the held-back "rds" with it; there is no
    // draft of "# Words" alone in between. The last token is again too soon and appears when the
    // stream ends.
    clock.advance(90);
    cloud->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(drafts, (QStringList{"# Wo", "# Words\n\n- a point", "# Words\n\n- a point about words"}));
}

TEST_F(CaptureCloudTest, ATranscriptWithSpeakersAsksForThemInTheBodyButNotInTheSummary) {
    // The labels at the start of the lines are what marks a transcript as having speakers; the
    // setting for detecting them is not touched here.
    const QString transcript = QStringLiteral("Speaker 1: hello there\nSpeaker 2: good morning");
    cloud->transcribeScripts.push_back(transcribing(transcript));
    cloud->structureScripts.push_back(structuring({"# Greetings\n\n- two people said hello"}));
    import(ownFile());
    ASSERT_EQ(capture->state().stage, CaptureStage::done);
    // The expected texts are built from the current prompt settings, so the test holds when the
    // default wording changes.
    const PromptSettings prompts = container->read(promptSettingsProvider)->state();
    const CloudStructureArgs& sent = cloud->structureCalls.front();
    EXPECT_EQ(sent.outline, withSpeakerDirective(prompts.promptOutline));
    EXPECT_EQ(sent.prose, withSpeakerDirective(prompts.promptProse));
    EXPECT_EQ(sent.summary, prompts.promptSummary);
}

// --- Aborts and the recording's file ---

TEST_F(CaptureCloudTest, ADiscardDuringTheUploadClosesTheConnectionAndNothingIsWrittenAfter) {
    // Stops after 100 of 4,000 bytes. The steps behind the hold would finish the transcription if
    // the discard failed to close the request.
    cloud->transcribeScripts.push_back({CloudStep::upload(100, 4'000), CloudStep::hold(),
                                        CloudStep::upload(4'000, 4'000), CloudStep::transcript("words"),
                                        CloudStep::done()});
    script->chunks = chunksOf(voicedPcm(2));
    begin();
    deliverAll();
    const QString id = *capture->state().activeNoteId;
    bool stopped = false;
    // In the background, because stop() would otherwise wait for the held script and discard()
    // could not be called.
    auto stopping = stopInBackground(capture, &stopped);
    ASSERT_TRUE(waitUntil([this] { return cloud->holding == 1; }));
    EXPECT_EQ(capture->state().uploadedBytes, 100);
    runTask(capture->discard());
    // Two things have to end: the capture's own stop() and the script's run at the service.
    // Checking after just one of them could miss a late write from the other.
    ASSERT_TRUE(waitUntil([&] { return stopped && cloud->runsEnded == 1; }));
    processEvents(5);
    EXPECT_EQ(cloud->cancelledRuns, 1);
    // Equal to a freshly made state, so no progress, error or note id is left over.
    EXPECT_EQ(capture->state(), CaptureState{});
    EXPECT_EQ(note(id), std::nullopt);
    EXPECT_TRUE(keptRecordings().isEmpty());
    EXPECT_TRUE(cloud->structureCalls.isEmpty());
    // A discard is the person's choice and not a failure of the cloud, so it logs no fallback.
    EXPECT_TRUE(logged("capture.cloud-fallback").isEmpty());
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(CaptureCloudTest, ANewCaptureClosesTheRequestOfTheOneBeforeWhichWritesNothingMore) {
    // Scripts are used in the order they were queued: the held one answers the first import, the
    // next one the second.
    cloud->transcribeScripts.push_back(
        {CloudStep::hold(), CloudStep::transcript("old words"), CloudStep::done()});
    cloud->transcribeScripts.push_back(transcribing("new words"));
    cloud->structureScripts.push_back(structuring({"# New words\n\n- a point about the new words"}));
    bool firstDone = false;
    auto first = importInBackground(capture, ownFile("first.m4a"), std::nullopt, &firstDone);
    ASSERT_TRUE(waitUntil([this] { return cloud->holding == 1; }));
    // Has to be read now, because the second import empties the recorded states.
    const std::optional<QString> firstNote = noteSeen();
    ASSERT_TRUE(firstNote);

    import(ownFile("second.m4a"));
    // The overtaken import must return as well, rather than wait for an answer from a request that
    // was closed.
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    EXPECT_EQ(cloud->cancelledRuns, 1);
    ASSERT_EQ(capture->state().stage, CaptureStage::done);
    EXPECT_EQ(note(*capture->state().savedNoteId)->rawTranscript, "new words");
    // The overtaken import's placeholder keeps its copy and is not written by the closed request.
    const std::optional<Note> overtaken = note(*firstNote);
    ASSERT_TRUE(overtaken);
    EXPECT_EQ(overtaken->rawTranscript, std::nullopt);
    EXPECT_EQ(overtaken->title, "Processing…");
    EXPECT_TRUE(logged("capture.cloud-fallback").isEmpty());
}

TEST_F(CaptureCloudTest, SavingForLaterDuringTheUploadKeepsTheRecordingOnThePendingNote) {
    // Keeping audio is off, yet the recording has to stay: a pending note cannot be finished later
    // without it.
    settings().setKeepSourceAudio(false);
    cloud->transcribeScripts.push_back(
        {CloudStep::hold(), CloudStep::transcript("words"), CloudStep::done()});
    script->chunks = chunksOf(voicedPcm(2));
    begin();
    deliverAll();
    const QString id = *capture->state().activeNoteId;
    bool stopped = false;
    auto stopping = stopInBackground(capture, &stopped);
    ASSERT_TRUE(waitUntil([this] { return cloud->holding == 1; }));
    // Called while the upload is held, so saving for later has to cancel the running request, as
    // the count of cancelled runs confirms.
    runTask(capture->deferProcessing());
    ASSERT_TRUE(waitUntil([&] { return stopped && cloud->runsEnded == 1; }));
    EXPECT_EQ(cloud->cancelledRuns, 1);
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<Note> saved = note(id);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->pending);
    EXPECT_TRUE(saved->title.startsWith("Voice note · ")) << saved->title.toStdString();
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
}

TEST_F(CaptureCloudTest, WithKeepSourceAudioOffANewNoteLosesItsCopyOnlyOnceFinished) {
    settings().setKeepSourceAudio(false);
    const QString source = ownFile();
    cloud->transcribeScripts.push_back(transcribing("words"));
    cloud->structureScripts.push_back(structuring({"# Words\n\n- a point about words"}));
    import(source);
    ASSERT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<Note> saved = note(*capture->state().savedNoteId);
    // Both the path on the note and the file in the app's folder are gone, while the person's own
    // file remains.
    EXPECT_EQ(saved->audioPath, std::nullopt);
    EXPECT_TRUE(keptRecordings().isEmpty());
    EXPECT_TRUE(QFile::exists(source));
    // The upload was the copy inside the app's folder, not the person's file.
    EXPECT_TRUE(isKeptAudioPath(cloud->transcribeCalls.front().audioPath, appDataDir()));
}

TEST_F(CaptureCloudTest, WhenTheCopyCannotBeMadeThePersonsOwnFileIsUploadedAndNeverDeleted) {
    settings().setKeepSourceAudio(false);
    // Puts a plain file where the audio folder belongs, so the folder cannot be created and
    // copying fails. The parent folder has to exist first for that file to be written.
    QDir().mkpath(QFileInfo(keptAudioDir(appDataDir())).absolutePath());
    writeFileBytes(keptAudioDir(appDataDir()), "in the way");
    const QString source = ownFile();
    cloud->transcribeScripts.push_back(transcribing("words"));
    cloud->structureScripts.push_back(structuring({"# Words\n\n- a point about words"}));
    import(source);
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    // Without a copy the source itself is uploaded. With keeping audio off, the tidying after a
    // finished note must then recognise that this file is not the app's to delete.
    EXPECT_EQ(cloud->transcribeCalls.front().audioPath, source);
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(readFileBytes(source), QByteArray(3'000, 'x'));
}

// --- The cloud's limits ---

TEST_F(CaptureCloudTest, TheCloudTakesUpToSixHoursAndOneHundredTwentyEightMebibytes) {
    // 6 × 3,600 × 1,000 milliseconds, and below it 128 × 1,024 × 1,024 bytes. Both limits are
    // inclusive: the exact value passes, and one more is refused.
    const qint64 sixHours = 21'600'000;
    const qint64 limitBytes = 134'217'728;
    const struct {
        const char* name;
        qint64 durationMs;
        qint64 bytes;
        bool tooLong;
        bool tooLarge;
    } cases[] = {
        {"exactly six hours", sixHours, 2'000, false, false},
        {"a millisecond more", sixHours + 1, 2'000, true, false},
        {"exactly the size", 1'000, limitBytes, false, false},
        {"a byte more", 1'000, limitBytes + 1, false, true},
    };
    for (const auto& c : cases) {
        // The length comes from the note, not from the file, so six hours can be tried with 2,000
        // bytes of filler.
        const QString id = storedNote("Processing…", true, std::nullopt, true, c.durationMs);
        QFile file(*note(id)->audioPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Sets the size directly, which spares the test building 128 MiB in memory. The file is
        // closed before the import opens it.
        ASSERT_TRUE(file.resize(c.bytes));
        file.close();
        const bool refused = c.tooLong || c.tooLarge;
        // A refused round asks the service nothing, so a script queued for it would be left over
        // and answer a later round.
        if (!refused) {
            cloud->transcribeScripts.push_back(transcribing("words"));
            cloud->structureScripts.push_back(structuring({"# Words\n\n- a point about words"}));
        }
        import(QString(), id);
        const CaptureState& end = capture->state();
        EXPECT_EQ(end.stage, refused ? CaptureStage::error : CaptureStage::done) << c.name;
        EXPECT_EQ(end.importTooLong, c.tooLong) << c.name;
        EXPECT_EQ(end.importTooLarge, c.tooLarge) << c.name;
        if (c.tooLong)
            EXPECT_EQ(end.error, "This recording is longer than the 6-hour cloud limit.") << c.name;
        if (c.tooLarge)
            EXPECT_EQ(end.error, "This audio is over the 128 MB limit for cloud processing.") << c.name;
        // Clears the large files away as the loop goes on.
        QFile::remove(file.fileName());
    }
    EXPECT_EQ(cloud->transcribeCalls.size(), 2);
}

TEST_F(CaptureCloudTest, AnImportTooLongForTheCloudStaysPendingWithItsCopyAndIsFinishedOnTheDevice) {
    // The retry at the end runs on the device and needs the speech and text models in place.
    placeModels();
    // Two seconds of sound and one more block timed six hours in: longer than the cloud takes,
    // quick to decode.
    const QString source = folder.file("long.mka");
    // The extra block starts at 21,600 seconds, which is exactly the limit, so its end lies beyond
    // it.
    writeMediaFile(source, 2.0, false, FixtureAudioTrack{16'000, 1}, 21'600.0);
    import(source);
    const std::optional<QString> id = noteSeen();
    ASSERT_TRUE(id);
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_TRUE(capture->state().importTooLong);
    EXPECT_EQ(capture->state().activeNoteId, std::nullopt);
    EXPECT_TRUE(cloud->transcribeCalls.isEmpty());
    // Lets the clean-up run, which has to spare this note: its copy is what the retry on the
    // device reads.
    settle();
    const std::optional<Note> waiting = note(*id);
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waiting->pending);
    EXPECT_EQ(waiting->title, "Processing…");
    ASSERT_TRUE(waiting->audioPath);
    EXPECT_TRUE(isKeptAudioPath(*waiting->audioPath, appDataDir()));

    speech.answers = {"the words that were heard"};
    // The model gives its answers in the order they were queued, first the shaped note and then
    // the summary.
    runtime->model()->queueText("# Imported talk\n\n- the words that were heard in the file");
    runtime->model()->queueText("- the words that were heard, as one point of summary");
    stages.clear();
    runTask(capture->retryImportOnDevice());
    ASSERT_EQ(capture->state().stage, CaptureStage::done)
        << capture->state().error.value_or("").toStdString();
    EXPECT_EQ(capture->state().savedNoteId, id);
    EXPECT_FALSE(capture->viaCloud());
    const std::optional<Note> finished = note(*id);
    EXPECT_FALSE(finished->pending);
    EXPECT_EQ(finished->rawTranscript, "the words that were heard");
    // Finishing on the device uses the copy already made and does not make a second one.
    EXPECT_EQ(finished->audioPath, waiting->audioPath);
    EXPECT_TRUE(cloud->transcribeCalls.isEmpty());
}

TEST_F(CaptureCloudTest, ARedoReadsOnlyARecordingInsideTheAppsAudioFolders) {
    // A path synced from another device that names a file of this one.
    const QString outside = ownFile("secret.m4a");
    // Created without a recording, so the note gets no file in the audio folder and the path
    // written next is the one it has.
    const QString id = storedNote("Synced", true, std::nullopt, false);
    runTask(store->repositories.notes->updateNote(id, NoteUpdate{.audioPath = outside}));

    import(outside, id);
    // Naming the file in the call does not help either. The second import leaves the path empty,
    // so the note's stored path is used, and that is turned down in the same way.
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_EQ(capture->state().error, "This note has no audio to process.");
    import(QString(), id);
    EXPECT_EQ(capture->state().error, "This note has no audio to process.");
    EXPECT_TRUE(cloud->transcribeCalls.isEmpty());
    // The refusal must delete neither the note nor the file outside.
    EXPECT_TRUE(note(id));
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(CaptureCloudTest, RetryingOnTheDeviceWithoutANoteDoesNothingAndWithoutItsAudioEndsInAnError) {
    // Nothing has been captured yet, so there is no note to retry and the state must stay exactly
    // as it was.
    const CaptureState before = capture->state();
    runTask(capture->retryImportOnDevice());
    EXPECT_EQ(capture->state(), before);

    // A busy answer is one of the endings that keep the note for a retry on the device, which
    // makes it a quick way into that state.
    cloud->transcribeScripts.push_back({CloudStep::refuse(429, "zov_busy")});
    import(ownFile());
    ASSERT_TRUE(capture->state().cloudBusy);
    const QString id = *noteSeen();
    const QString recording = *note(id)->audioPath;
    // The note still names its recording, but the file is gone. The retry has to check the file
    // and not just the stored path.
    QFile::remove(recording);
    runTask(capture->retryImportOnDevice());
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    EXPECT_EQ(capture->state().error, "This note has no audio to process.");
}

}  // namespace
}  // namespace vellis::testing
