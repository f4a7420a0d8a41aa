#include "CaptureControllerFixture.h"
#include "FileModes.h"

#include "base/framework/AppPaths.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "platform/channels/ChannelErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vellis::testing {
namespace {

const QString kEncoder = QStringLiteral("app.vellis/audio_encoder");
const QString kWithoutModelsBody = QStringLiteral(
    "This recording wasn’t transcribed — the on-device AI models aren’t installed yet. Download them in "
    "Settings, then use “Generate from audio” to transcribe and organize this note.");
const QString kFailedWithRecordingBody = QStringLiteral(
    "Processing didn’t finish, but your recording is saved. Open the ⋯ menu and click “Generate from audio” "
    "to try again.");

QStringList bodyOf(const Note& note) {
    QStringList texts;
    for (const NoteBlock& block : note.blocks) texts << block.text;
    return texts;
}

QCoro::Task<> stopAndMark(std::shared_ptr<CaptureController> capture, bool* done) {
    co_await capture->stop();
    *done = true;
}

class CaptureStopTest : public CaptureControllerFixture {
protected:
    void onDatabase(const QString& sql) {
        store->db->runBlocking([sql](SqlCrdt& crdt) { SqliteStatement::execute(crdt.db(), sql); });
    }

    // Records the scripted audio and stops; answers the note the capture wrote.
    QString recordAndStop() {
        begin();
        deliverAll();
        const QString id = *capture->state().activeNoteId;
        stop();
        return id;
    }

    // The placeholder's clean-up after a failure runs on by itself.
    void waitForCleanUp() {
        processEvents(10);
        waitUntil([] { return false; }, 50);
    }
};

TEST_F(CaptureStopTest, TwoQuickStopsRunOneStopSequence) {
    script->chunks = chunksOf(voicedPcm(1));
    begin();
    deliverAll();
    bool firstDone = false;
    bool secondDone = false;
    auto first = stopAndMark(capture, &firstDone);
    auto second = stopAndMark(capture, &secondDone);
    EXPECT_TRUE(secondDone);
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    EXPECT_EQ(script->calls.count("stop"), 1);
    EXPECT_EQ(channels().methodsCalledOn(kEncoder).size(), 1);
    EXPECT_EQ(keptRecordings().size(), 1);
}

TEST_F(CaptureStopTest, WithoutModelsTheRecordingEndsAsAVoiceNotePendingOnlyWhenItsAudioIsKept) {
    struct Case {
        const char* name;
        bool keepSourceAudio;
        std::function<void()> encoder;
        std::optional<QString> suffix;  // of the kept recording; none: no recording
    };
    const Case cases[] = {
        {"kept as AAC", true, [this] { host->realEncoder = true; }, ".m4a"},
        {"the encoder fails: kept as WAV", true,
         [this] {
             host->realEncoder = false;
             channels().failWith(kEncoder, "encode", PlatformException("ENCODER", QString("no AAC")));
         },
         ".wav"},
        {"the encoder answers nothing: kept as WAV", true,
         [this] {
             host->realEncoder = false;
             channels().answer(kEncoder, "encode", QVariant());
         },
         ".wav"},
        {"not kept", false, [] {}, std::nullopt},
    };
    const QByteArray pcm = voicedPcm(2.5);  // 80,000 bytes: 2,500 ms
    script->chunks = chunksOf(pcm);
    for (const Case& c : cases) {
        settings().setKeepSourceAudio(c.keepSourceAudio);
        c.encoder();
        const QString id = recordAndStop();

        EXPECT_EQ(capture->state().stage, CaptureStage::done) << c.name;
        EXPECT_EQ(capture->state().savedNoteId, id) << c.name;
        const std::optional<Note> saved = note(id);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(saved->title, "Voice note") << c.name;
        EXPECT_EQ(bodyOf(*saved), QStringList{kWithoutModelsBody}) << c.name;
        EXPECT_EQ(saved->pending, c.suffix.has_value()) << c.name;
        if (c.suffix) {
            ASSERT_TRUE(saved->audioPath) << c.name;
            EXPECT_TRUE(saved->audioPath->endsWith(*c.suffix)) << c.name;
            EXPECT_TRUE(isKeptAudioPath(*saved->audioPath, appDataDir())) << c.name;
            EXPECT_EQ(saved->audioDurationMs, 2'500) << c.name;
            if (*c.suffix == ".wav")
                EXPECT_EQ(QFileInfo(*saved->audioPath).size(), pcm.size() + 44) << c.name;
            if (*c.suffix == ".m4a") EXPECT_GT(QFileInfo(*saved->audioPath).size(), 0) << c.name;
        } else {
            EXPECT_EQ(saved->audioPath, std::nullopt) << c.name;
        }
        EXPECT_TRUE(pendingRawFiles().isEmpty()) << c.name;
    }
    // One recording each, none replacing another, no encoder output left beside a WAV.
    EXPECT_EQ(keptRecordings().size(), 3);
}

// What was said stays the speaker's: the raw audio while recording, the kept recording after it,
// and the folders they lie in are the owner's alone, whatever the umask.
TEST_F(CaptureStopTest, RecordingsAndTheirFoldersAreTheOwnersAlone) {
    const CommonUmask umask;
    for (const bool encoded : {true, false}) {
        SCOPED_TRACE(encoded ? "kept as AAC" : "kept as WAV");
        host->realEncoder = encoded;
        if (!encoded) channels().answer(kEncoder, "encode", QVariant());
        script->chunks = chunksOf(voicedPcm(1));
        begin();
        deliverAll();
        const QString id = *capture->state().activeNoteId;
        EXPECT_EQ(modeOf(pendingSourcePath(appDataDir(), id)), 0600u);
        for (const QString& made : {appDataDir(), keptAudioDir(appDataDir()), pendingSourceDir(appDataDir())})
            EXPECT_EQ(modeOf(made), 0700u) << made.toStdString();
        stop();
        const std::optional<Note> saved = note(id);
        ASSERT_TRUE(saved && saved->audioPath);
        EXPECT_TRUE(saved->audioPath->endsWith(encoded ? ".m4a" : ".wav"));
        EXPECT_EQ(modeOf(*saved->audioPath), 0600u);
    }
}

TEST_F(CaptureStopTest, SegmentsAreTranscribedInOrderWhileRecordingAndTheNoteKeepsTheStitchedTranscript) {
    placeModels();
    speech.answers = {"one two three", "four five", "six"};
    runtime->model()->queueText("# Counting\n\n- one to six, counted out loud in order");
    script->chunks = chunksOf(voicedPcm(20) + silentPcm(0.5) + voicedPcm(20) + silentPcm(0.5) + voicedPcm(2));
    begin();
    deliverAll();
    ASSERT_TRUE(waitUntil([this] { return speech.events.count("answered") == 2; }));
    EXPECT_EQ(capture->state().stage, CaptureStage::recording);

    // Segments wait in a folder of this user's only, under their own prefix.
    const QFileInfo segment(speech.requests.front().wavPath);
    EXPECT_TRUE(segment.fileName().startsWith("vellis_chunk_"));
    const QFileDevice::Permissions folder = QFileInfo(segment.absolutePath()).permissions();
    EXPECT_TRUE(folder & QFileDevice::WriteOwner);
    EXPECT_FALSE(folder & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));

    stop();
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<Note> saved = note(*capture->state().savedNoteId);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->rawTranscript, "one two three four five six");
    EXPECT_FALSE(saved->pending);
    EXPECT_EQ(saved->title, "Counting");
    EXPECT_EQ(bodyOf(*saved), QStringList{"one to six, counted out loud in order"});
    ASSERT_TRUE(saved->audioPath);
    EXPECT_EQ(speech.requests.size(), 3u);
    EXPECT_TRUE(QDir(segment.absolutePath()).entryList({"vellis_chunk_*"}, QDir::Files).isEmpty());
}

TEST_F(CaptureStopTest, NoSpeechEndsInAnErrorThatKeepsThePlaceholderOnlyForItsSavedRecording) {
    placeModels();
    script->chunks = chunksOf(voicedPcm(2));
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "recording kept" : "recording not kept");
        settings().setKeepSourceAudio(keep);
        speech.answers = {""};
        const QString id = recordAndStop();
        EXPECT_EQ(capture->state().stage, CaptureStage::error);
        EXPECT_EQ(capture->state().error, "No speech was detected.");
        ASSERT_FALSE(speech.requests.empty());
        const QString segments = QFileInfo(speech.requests.back().wavPath).absolutePath();
        EXPECT_TRUE(QDir(segments).entryList({"vellis_chunk_*"}, QDir::Files).isEmpty());
        waitForCleanUp();
        const std::optional<Note> left = note(id);
        EXPECT_EQ(left.has_value(), keep);
        if (!left) continue;
        EXPECT_EQ(left->title, "Voice note");
        EXPECT_TRUE(left->pending);
        EXPECT_EQ(bodyOf(*left), QStringList{kFailedWithRecordingBody});
        EXPECT_TRUE(left->audioPath && QFile::exists(*left->audioPath));
    }
}

TEST_F(CaptureStopTest, AModelLoadThatFailsRecordsOnAndStopsAsAVoiceNote) {
    placeModels();
    speech.failingLoads = 1;
    script->chunks = chunksOf(voicedPcm(20) + silentPcm(1));
    const QString id = recordAndStop();
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<Note> saved = note(id);
    EXPECT_EQ(saved->title, "Voice note");
    EXPECT_TRUE(saved->pending);
    EXPECT_TRUE(saved->audioPath);
    EXPECT_TRUE(speech.requests.empty());
}

TEST_F(CaptureStopTest, AFailingProcessingWriteStillLeavesTheNoteWithItsRecording) {
    onDatabase(
        "CREATE TEMP TRIGGER no_processing BEFORE UPDATE ON notes WHEN NEW.title = 'Processing…' "
        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    script->chunks = chunksOf(voicedPcm(2));
    const QString id = recordAndStop();

    const CaptureState& state = capture->state();
    EXPECT_EQ(state.stage, CaptureStage::error);
    ASSERT_TRUE(state.error);
    EXPECT_TRUE(state.error->startsWith("Processing failed.\n")) << state.error->toStdString();
    waitForCleanUp();
    const std::optional<Note> left = note(id);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->title, "Voice note");
    EXPECT_TRUE(left->pending);
    EXPECT_EQ(bodyOf(*left), QStringList{kFailedWithRecordingBody});
    ASSERT_TRUE(left->audioPath);
    EXPECT_TRUE(QFile::exists(*left->audioPath));
    EXPECT_EQ(left->audioDurationMs, 2'000);
    EXPECT_TRUE(pendingRawFiles().isEmpty());
}

TEST_F(CaptureStopTest, WhenTheNoteCannotTakeItsRecordingTheRawAudioWaitsForTheNextStart) {
    onDatabase(
        "CREATE TEMP TRIGGER no_updates BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'disk I/O error'); "
        "END");
    script->chunks = chunksOf(voicedPcm(2));
    const QString id = recordAndStop();
    EXPECT_EQ(capture->state().stage, CaptureStage::error);
    waitForCleanUp();
    EXPECT_TRUE(note(id));
    EXPECT_EQ(pendingRawFiles(), QStringList{id + ".pcm"});
    EXPECT_TRUE(keptRecordings().filter(QRegularExpression("\\.(m4a|wav)$")).isEmpty());

    // The next start (without the fault) turns it into the note's recording.
    restartNoteStore();
    const std::optional<Note> recovered = note(id);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->title, "Voice note");
    ASSERT_TRUE(recovered->audioPath);
    EXPECT_TRUE(QFile::exists(*recovered->audioPath));
    EXPECT_EQ(recovered->audioDurationMs, 2'000);
    EXPECT_TRUE(pendingRawFiles().isEmpty());
}

TEST_F(CaptureStopTest, ARecorderThatFailsToStopIsLoggedAndTheStopGoesOnWithTheAudioReceived) {
    script->stopFailure = "the input vanished";
    script->chunks = chunksOf(voicedPcm(2));
    const QString id = recordAndStop();
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    EXPECT_EQ(note(id)->audioDurationMs, 2'000);
    const QStringList lines = logged("capture.recorder-stop-failed");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains("VellisError")) << lines.front().toStdString();
}

TEST_F(CaptureStopTest, AStopAbandonedByADiscardDoesNotHoldUpTheNextRecordingsStop) {
    placeModels();
    speech.holdRequests = true;
    speech.answers = {"second take", "first take"};
    script->chunks = chunksOf(voicedPcm(2));
    begin();
    deliverAll();
    const QString first = *capture->state().activeNoteId;
    bool firstStopped = false;
    auto firstStop = stopAndMark(capture, &firstStopped);
    ASSERT_TRUE(waitUntil([this] { return speech.running == 1; }));
    runTask(capture->discard());

    speech.holdRequests = false;
    const QString second = recordAndStop();
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    EXPECT_EQ(note(second)->rawTranscript, "second take");
    EXPECT_FALSE(firstStopped);

    speech.answer.fire();
    ASSERT_TRUE(waitUntil([&] { return firstStopped; }));
    EXPECT_EQ(capture->state().savedNoteId, second);
    EXPECT_FALSE(note(first));
}

TEST_F(CaptureStopTest, ADiscardWhileTheRecordingIsFinalisedDeletesWhatTheStopMade) {
    script->chunks = chunksOf(voicedPcm(2));
    begin();
    deliverAll();
    channels().answerDelayMs = 100;
    bool stopped = false;
    auto stopping = stopAndMark(capture, &stopped);
    ASSERT_TRUE(waitUntil([this] { return !channels().methodsCalledOn(kEncoder).isEmpty(); }));
    runTask(capture->discard());
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    processEvents(5);
    EXPECT_TRUE(allNotes().isEmpty());
    EXPECT_TRUE(keptRecordings().filter(QRegularExpression("\\.(m4a|wav)$")).isEmpty());
    EXPECT_TRUE(pendingRawFiles().isEmpty());
    EXPECT_EQ(capture->state(), CaptureState{});
}

TEST_F(CaptureStopTest, ABluetoothHeadsetConnectsAndGetsAFreshRecorderOnceTheRecordingStops) {
    script->devices = {InputDevice{"bluez_input.headset", "Headset", InputDeviceKind::bluetoothHandsFree}};
    script->chunks = chunksOf(voicedPcm(1));
    QList<bool> connecting;
    QObject::connect(capture.get(), &StateNotifier::changed, capture.get(),
                     [&] { connecting.append(capture->state().micConnecting); });
    begin();
    EXPECT_TRUE(connecting.contains(true));
    EXPECT_FALSE(capture->state().micConnecting);
    EXPECT_EQ(script->recordersMade, 1);

    deliverAll();
    stop();
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    EXPECT_EQ(script->recordersMade, 2);
    EXPECT_EQ(script->calls.filter(QRegularExpression("^(stop|dispose)$")), (QStringList{"stop", "dispose"}));
}

TEST_F(CaptureStopTest, ACaptureFinishedWhileAwayPostsItsNotification) {
    struct Case {
        const char* name;
        bool away;
        bool transcribed;   // with models, answering nothing: an error
        QStringList shown;  // title and body of the one notification; empty: none
    };
    const Case cases[] = {
        {"done while away", true, false, {"Note ready", "Voice note"}},
        {"failed while away", true, true, {"Processing didn’t finish", "Your note couldn’t be processed."}},
        {"done on the capture view", false, false, {}},
    };
    script->chunks = chunksOf(voicedPcm(1));
    for (const Case& c : cases) {
        notifications->visible.clear();
        channels().calls.clear();
        if (c.transcribed) {
            placeModels();
            speech.answers = {""};
        }
        begin();
        deliverAll();
        if (c.away) capture->markBackgrounded();
        stop();
        processEvents(10);
        waitUntil([this] { return !notifications->visible.isEmpty(); }, c.shown.isEmpty() ? 100 : 5'000);
        if (!c.shown.isEmpty()) {
            ASSERT_EQ(notifications->visible.size(), 1) << c.name;
            EXPECT_EQ((QStringList{notifications->visible[0].title, notifications->visible[0].body}), c.shown)
                << c.name;
            EXPECT_EQ(channels().methodsCalledOn("app.vellis/processing"), QStringList{"stop"}) << c.name;
        } else {
            EXPECT_TRUE(notifications->visible.isEmpty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace vellis::testing
