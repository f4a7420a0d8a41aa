/*
 * Puts off the processing of a capture at different moments and checks what the note then holds:
 * title, body, pending mark, transcript and recording. The tests share a manual clock set to a
 * fixed local time, from which the expected title follows. Each one scripts the microphone,
 * begins, lets the chunks arrive, notes the id of the active note and only then calls
 * deferProcessing, because the checks look the note up by that id in the real store. The title
 * format is also tested alone, without a capture.
 */
#include "CaptureControllerFixture.h"
#include "ScriptedCloudProcessing.h"

#include "features/capture/CloudConsent.h"
#include "features/capture/providers/CloudProcessingProvider.h"
#include "features/capture/recording/DeferredNoteTitle.h"
#include "standins/SyncStandIns.h"

#include <QFile>

namespace vellis::testing {
namespace {

// Compared exactly, curly quotes and apostrophe included, so a new wording in the program has to
// be repeated here.
const QString kSavedForLaterBody = QStringLiteral(
    "Saved to process later. Click “Generate from audio” to create the note when you’re ready.");

// Built in the machine's own time zone, so the expected titles hold wherever the tests run. The
// year is fixed because the titles don't show it.
QDateTime localTime(int month, int day, int hour, int minute) {
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::LocalTime);
}

// The half past midnight and half past noon cases cover the hours where a plain remainder by 12
// gives 0: both must read 12:30, the first AM and the second PM.
TEST(DeferredNoteTitleTest, TheTitleReadsTheLocalTimeOnATwelveHourClock) {
    const struct {
        QDateTime at;
        const char* expected;
    } cases[] = {
        {localTime(3, 3, 9, 5), "Voice note · Mar 3, 9:05 AM"},
        {localTime(1, 12, 0, 30), "Voice note · Jan 12, 12:30 AM"},
        {localTime(7, 1, 12, 30), "Voice note · Jul 1, 12:30 PM"},
        {localTime(12, 31, 23, 59), "Voice note · Dec 31, 11:59 PM"},
    };
    for (const auto& c : cases) EXPECT_EQ(deferredNoteTitle(c.at), c.expected);
}

// Lets a test start stop() and go on while it is suspended. The controller is taken by value, so
// the coroutine keeps it alive; the flag is only pointed to and must outlive the task.
QCoro::Task<> stopAndMark(std::shared_ptr<CaptureController> capture, bool* done) {
    co_await capture->stop();
    *done = true;
}

class CaptureDeferralTest : public CaptureControllerFixture {
protected:
    // Runs after the fixture has started its container but before any begin(), so each recording
    // here starts at 9:05.
    CaptureDeferralTest() { clock.setNowMs(localTime(3, 3, 9, 5).toMSecsSinceEpoch()); }
};

TEST_F(CaptureDeferralTest, SavingForLaterWhileRecordingKeepsTheRecordingUnderItsTime) {
    // Two seconds are 64,000 bytes, cut into two chunks of 32,000. The duration checked below
    // comes from this audio, as the manual clock doesn't move during the test.
    script->chunks = chunksOf(voicedPcm(2));
    begin();
    deliverAll();
    const QString id = *capture->state().activeNoteId;
    runTask(capture->deferProcessing());

    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    EXPECT_EQ(capture->state().savedNoteId, id);
    const std::optional<Note> saved = note(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "Voice note · Mar 3, 9:05 AM");
    EXPECT_TRUE(saved->pending);
    ASSERT_EQ(saved->blocks.size(), 1);
    EXPECT_EQ(saved->blocks[0].text, kSavedForLaterBody);
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
    EXPECT_EQ(saved->audioDurationMs, 2'000);
    // The raw file must be gone once the note has its own recording, or the same audio would lie
    // on disk twice.
    EXPECT_TRUE(pendingRawFiles().isEmpty());
}

TEST_F(CaptureDeferralTest, ASaveForLaterWhileTheRecordingIsFinalisedKeepsItOnTheNote) {
    script->chunks = chunksOf(voicedPcm(2));
    begin();
    deliverAll();
    const QString id = *capture->state().activeNoteId;
    // Holds back the encoder's answer for 100 ms, so that stop() is still finalising when the
    // deferral comes in.
    channels().answerDelayMs = 100;
    bool stopped = false;
    auto stopping = stopAndMark(capture, &stopped);
    // The encoder call shows that stop() has reached the finalising step. Deferring earlier would
    // only repeat the plain case of a running recording.
    ASSERT_TRUE(
        waitUntil([this] { return !channels().methodsCalledOn("app.vellis/audio_encoder").isEmpty(); }));
    ASSERT_TRUE(capture->isProcessing());

    runTask(capture->deferProcessing());
    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    // The deferral may return before the interrupted stop() does, and the audio path may reach the
    // note later still, so both are waited for before the note is read.
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    ASSERT_TRUE(waitUntil([&] { return note(id)->audioPath.has_value(); }));
    const std::optional<Note> saved = note(id);
    EXPECT_EQ(saved->title, "Voice note · Mar 3, 9:05 AM");
    EXPECT_TRUE(saved->pending);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
    EXPECT_EQ(saved->audioDurationMs, 2'000);
    EXPECT_TRUE(pendingRawFiles().isEmpty());
    // An exact list: the host's processing service was never started, since the capture didn't
    // leave its view.
    EXPECT_EQ(channels().methodsCalledOn("app.vellis/processing"), QStringList{"stop"});
}

TEST_F(CaptureDeferralTest, WithoutAKeptRecordingTheWordsHeardSoFarAreSavedAndSurviveTheNextStart) {
    placeModels();
    settings().setKeepSourceAudio(false);
    speech.answers = {"remember the milk"};
    // The pause after 20 seconds closes a first segment, whose words are heard while recording
    // goes on. The last second has not been answered when the deferral comes.
    script->chunks = chunksOf(voicedPcm(20) + silentPcm(0.5) + voicedPcm(1));
    begin();
    deliverAll();
    ASSERT_TRUE(waitUntil([this] { return speech.events.count("answered") == 1; }));
    processEvents(3);
    const QString id = *capture->state().activeNoteId;
    runTask(capture->deferProcessing());

    const std::optional<Note> saved = note(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->rawTranscript, "remember the milk");
    EXPECT_TRUE(saved->pending);
    EXPECT_EQ(saved->audioPath, std::nullopt);

    // A pending note with no audio must still be there after the store is opened again, because
    // its transcript is all that is left of the recording.
    restartNoteStore();
    EXPECT_TRUE(note(id));
}

TEST_F(CaptureDeferralTest, ACloudRecordingSavedForLaterKeepsItsRecordingAndUploadsNothing) {
    auto cloud = std::make_shared<ScriptedCloudProcessing>();
    container->overrideWith(cloudProcessingProvider, std::static_pointer_cast<CloudProcessing>(cloud));
    // Account, setting and consent are in place before begin(), and viaCloud() then confirms the
    // route. Without that check the empty list of uploads at the end would prove nothing.
    container->read(accountControllerProvider)->set(AccountState{AccountStatus::signedIn, "a@b.c"});
    settings().setCloudProcessingEnabled(true);
    settings().setKeepSourceAudio(false);
    setCloudConsented(*preferences);
    script->chunks = chunksOf(voicedPcm(2));
    begin();
    EXPECT_TRUE(capture->viaCloud());
    deliverAll();
    const QString id = *capture->state().activeNoteId;
    runTask(capture->deferProcessing());

    EXPECT_EQ(capture->state().stage, CaptureStage::done);
    const std::optional<Note> saved = note(id);
    EXPECT_EQ(saved->title, "Voice note · Mar 3, 9:05 AM");
    EXPECT_TRUE(saved->pending);
    // The cloud needs the recording later, so it is kept whatever the setting says.
    ASSERT_TRUE(saved->audioPath);
    EXPECT_TRUE(QFile::exists(*saved->audioPath));
    EXPECT_TRUE(cloud->transcribeCalls.isEmpty());
}

TEST_F(CaptureDeferralTest, SavingForLaterDoesNothingOnceTheCaptureHasEnded) {
    script->chunks = chunksOf(voicedPcm(1));
    begin();
    deliverAll();
    const QString id = *capture->state().activeNoteId;
    stop();
    // A copy of the whole state, so that the late deferral is caught if it changes more than the
    // stage. The title must stay the plain one as well.
    const CaptureState done = capture->state();
    runTask(capture->deferProcessing());
    EXPECT_EQ(capture->state(), done);
    EXPECT_EQ(note(id)->title, "Voice note");
}

}  // namespace
}  // namespace vellis::testing
