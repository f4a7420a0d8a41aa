/*
 * Exercises a capture while it runs: the live transcript, the length limit, silence and input
 * changes, pausing, the indicator's actions, and the ways to end or drop a recording. Elapsed
 * time, ticks and polls are driven by advancing the manual clock, whereas audio, transcription and
 * channel answers arrive through the event loop and have to be waited for. Many checks read the
 * calls recorded by the microphone script and the channel host, so their order and number matter
 * as much as the controller's state.
 */
#include "CaptureControllerFixture.h"

#include "platform/channels/ChannelMessenger.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace vellis::testing {
namespace {

using std::chrono::milliseconds;

// Empty parts are skipped so that an empty transcript counts as 0 words and not 1.
int wordCount(const QString& text) {
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

// Plays the host's side: the action comes into the program over the recording channel. The pause
// or stop it sets off may finish later, so callers wait for the state to change.
void sendAction(const QString& action) {
    runTask(FakeChannelHost::sendIn("app.vellis/recording", "action", QVariantMap{{"action", action}}));
}

class CaptureRunningTest : public CaptureControllerFixture {
protected:
    // Lets a segment result reach the controller: spilled on a worker, transcribed, reported.
    void waitForAnswers(int count) {
        // The count covers the whole test, not the time since the last call. A failure here ends
        // only this helper.
        ASSERT_TRUE(waitUntil([&] { return speech.events.count("answered") >= count; }));
        // The answer is counted before its text has reached the controller, which takes a few more
        // rounds of the event loop.
        processEvents(3);
    }
};

TEST_F(CaptureRunningTest, WordsArrivingAtOnceAreRevealedThreeThenTwoThenOnePerTick) {
    placeModels();
    speech.answers = {wordsText(120)};
    script->chunks = chunksOf(voicedPcm(20) + silentPcm(1));
    begin();
    deliverAll();
    waitForAnswers(1);

    QList<int> steps;
    int shown = 0;
    // Each 200 ms advance is one reveal tick, and the pace follows the backlog. It is three words
    // while 120 down to 93 are waiting (10 ticks), two from 90 to 52 (20 ticks) and one from 50
    // (50 ticks). The last 10 ticks find nothing left.
    for (int tick = 0; tick < 90; ++tick) {
        clock.advance(200);
        const int now = wordCount(capture->state().liveTranscript);
        steps.append(now - shown);
        shown = now;
    }
    QList<int> expected;
    expected << QList<int>(10, 3) << QList<int>(20, 2) << QList<int>(50, 1) << QList<int>(10, 0);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(capture->state().liveTranscript, wordsText(120));
}

TEST_F(CaptureRunningTest, TheRecordingStopsOnTheTickThatReachesTheMaximumLength) {
    for (const bool isAway : {false, true}) {
        SCOPED_TRACE(isAway ? "away" : "on the capture view");
        settings().setMaxRecordingSeconds(1800);
        // The second pass must find its own "start" among the calls, not one left from the first.
        // The script's calls are cleared at the end of the loop for the same reason, as a stale
        // "stop" would fail the check made one second before the limit.
        channels().calls.clear();
        begin();
        if (isAway) capture->markBackgrounded();
        clock.advance(1'799'000);
        EXPECT_EQ(capture->state().elapsed, milliseconds(1'799'000));
        EXPECT_FALSE(script->calls.contains("stop"));

        clock.advance(1'000);
        EXPECT_EQ(capture->state().elapsed, milliseconds(1'800'000));
        // Nothing is waited for here: the tick that reaches the limit must already have called
        // stop when advance returns.
        EXPECT_EQ(script->calls.last(), "stop");
        // Time after the limit must not be added to the length, even though the capture may still
        // be finishing.
        clock.advance(5'000);
        EXPECT_EQ(capture->state().elapsed, milliseconds(1'800'000));
        ASSERT_TRUE(waitUntil([this] { return capture->state().stage == CaptureStage::done; }));
        // The host's processing service is needed only when the recording ends away from the
        // capture view.
        EXPECT_EQ(channels().methodsCalledOn("app.vellis/processing").contains("start"), isAway);
        script->calls.clear();
    }
}

TEST_F(CaptureRunningTest, APauseIsNotSilenceButFifteenSecondsWithoutVoiceAre) {
    placeModels();
    script->chunks = chunksOf(voicedPcm(1), 3'200);
    begin();
    deliverAll();

    // All the voice has arrived by now with the clock still at zero, so 10 seconds pass without
    // voice.
    clock.advance(10'000);
    EXPECT_FALSE(capture->state().micSilent);
    runTask(capture->pause());
    clock.advance(20'000);
    runTask(capture->resume());
    // At 16 seconds elapsed a count kept from before the pause would already be over 15. No
    // warning shows that resuming starts the count again: 6 seconds are quiet so far, and the 9
    // that follow make it 15.
    clock.advance(6'000);
    EXPECT_EQ(capture->state().elapsed, milliseconds(16'000));
    EXPECT_FALSE(capture->state().micSilent);
    clock.advance(9'000);
    EXPECT_TRUE(capture->state().micSilent);
}

TEST_F(CaptureRunningTest, NoSilenceWarningWithoutAChosenInputOrWithoutLiveTranscription) {
    struct Case {
        const char* name;
        bool models;
        bool listFails;
    };
    // The order matters: model files stay in place once put there, so the case without them has to
    // run first.
    for (const Case& c :
         {Case{"no models", false, false}, Case{"the input list cannot be read", true, true}}) {
        if (c.models) placeModels();
        script->listFailure = c.listFails ? std::optional<QString>("no list") : std::nullopt;
        begin();
        // Twice the 15 seconds that would bring the warning if both conditions were met.
        clock.advance(30'000);
        EXPECT_EQ(capture->state().stage, CaptureStage::recording) << c.name;
        EXPECT_FALSE(capture->state().micSilent) << c.name;
        // Ends this capture, so the next case begins from a fresh state.
        runTask(capture->discard());
    }
}

TEST_F(CaptureRunningTest, TheRouteFallsBackOnlyWhenNoInputOfTheKindInUseIsLeft) {
    script->devices = {InputDevice{"alsa_input.usb-a", "Desk USB", InputDeviceKind::usb}};
    begin();
    const auto lists = [this] { return script->calls.count("list"); };

    // The device in use is gone, but another of the same kind is there, so neither notice nor
    // label may change.
    script->devices = {InputDevice{"alsa_input.usb-b", "Other USB", InputDeviceKind::usb}};
    const qsizetype before = lists();
    clock.advance(5'000);
    // Waits for a new reading of the input list. Without it the checks that nothing changed could
    // pass before the controller had looked.
    ASSERT_TRUE(waitUntil([&] { return lists() > before; }));
    processEvents(3);
    EXPECT_EQ(capture->state().micNotice, std::nullopt);
    EXPECT_EQ(capture->state().activeMicLabel, "Desk USB");

    // Now no USB input is left, and the next poll after 5 seconds must report the fallback.
    script->devices = {InputDevice{"alsa_input.pci-0", "Built-in", InputDeviceKind::builtIn}};
    clock.advance(5'000);
    ASSERT_TRUE(waitUntil([this] { return capture->state().micNotice.has_value(); }));
    EXPECT_EQ(*capture->state().micNotice, "Headset disconnected. Switched to recording via phone mic.");
    EXPECT_EQ(capture->state().activeMicLabel, "Phone");
    // The platform records on from its own fallback: the stream is not opened again.
    EXPECT_EQ(script->calls.count("start alsa_input.usb-a"), 1);
    EXPECT_EQ(script->calls.filter(QRegularExpression("^start ")).size(), 1);
}

TEST_F(CaptureRunningTest, PauseAndResumeHoldTheClockAndTellTheIndicator) {
    begin();
    clock.advance(3'000);
    runTask(capture->pause());
    EXPECT_TRUE(capture->state().paused);
    // These 5 seconds fall in the pause and don't count: 3 seconds before it and 1 after give 4.
    clock.advance(5'000);
    EXPECT_EQ(capture->state().elapsed, milliseconds(3'000));
    runTask(capture->resume());
    clock.advance(1'000);
    EXPECT_EQ(capture->state().elapsed, milliseconds(4'000));
    EXPECT_FALSE(capture->state().paused);

    QList<QVariantMap> updates;
    for (const FakeChannelHost::Call& call : channels().callsOn("app.vellis/recording"))
        if (call.method == "update") updates.append(call.arguments.toMap());
    // Exactly two updates, although the clock ticked in between: the indicator hears of pauses and
    // resumes, not of each second. Both carry 3,000 ms because no recorded time passed between
    // them.
    ASSERT_EQ(updates.size(), 2);
    EXPECT_EQ(updates[0], (QVariantMap{{"paused", true}, {"elapsedMs", 3'000}}));
    EXPECT_EQ(updates[1], (QVariantMap{{"paused", false}, {"elapsedMs", 3'000}}));
    EXPECT_EQ(script->calls.filter(QRegularExpression("^(pause|resume)$")), (QStringList{"pause", "resume"}));
    EXPECT_EQ(capture->setStyle(NoteStyle::prose).style, NoteStyle::prose);
}

TEST_F(CaptureRunningTest, TheIndicatorPausesResumesAndStopsTheRecordingInTheBackground) {
    begin();
    sendAction("pause");
    ASSERT_TRUE(waitUntil([this] { return capture->state().paused; }));
    sendAction("resume");
    ASSERT_TRUE(waitUntil([this] { return !capture->state().paused; }));
    // An action the controller doesn't know must leave the recording running. The event rounds
    // give it time to have an effect if it had one.
    sendAction("rewind");
    processEvents(5);
    EXPECT_EQ(capture->state().stage, CaptureStage::recording);

    // The capture was never marked as in the background, yet stopping from the indicator counts as
    // away, so the processing service starts.
    sendAction("stop");
    ASSERT_TRUE(waitUntil([this] { return capture->state().stage == CaptureStage::done; }));
    EXPECT_TRUE(channels().methodsCalledOn("app.vellis/processing").contains("start"));
    // Finished away from the capture view: the host's service ends and a notification says so.
    ASSERT_TRUE(waitUntil([this] { return !notifications->visible.isEmpty(); }));
    EXPECT_EQ(notifications->visible.front().title, "Note ready");
    EXPECT_EQ(notifications->visible.front().body, "Voice note");
    EXPECT_EQ(channels().methodsCalledOn("app.vellis/processing").last(), "stop");
}

TEST_F(CaptureRunningTest, DisposingTheEntryLetsGoOfTheRecorderAndTheIndicatorActions) {
    begin();
    // The fixture still holds the controller, so its state can be read after the entry has been
    // disposed of.
    container->invalidate(captureControllerProvider);
    processEvents(5);
    EXPECT_TRUE(script->calls.contains("dispose"));
    sendAction("pause");
    processEvents(5);
    EXPECT_FALSE(capture->state().paused);
    EXPECT_FALSE(script->calls.contains("pause"));
}

TEST_F(CaptureRunningTest, AStreamErrorAfterAudioHasFlowedIsIgnored) {
    script->chunks = chunksOf(voicedPcm(1));
    script->streamError = "Audio input failed: IOError";
    begin();
    deliverAll();
    // Gives the scripted error time to arrive after the last chunk, so that the checks don't pass
    // too early.
    processEvents(5);
    EXPECT_EQ(capture->state().stage, CaptureStage::recording);
    EXPECT_EQ(capture->state().error, std::nullopt);
}

TEST_F(CaptureRunningTest, CancelLetsGoOfTheMicrophoneAndRawAudioButKeepsStateAndNote) {
    script->chunks = chunksOf(voicedPcm(1));
    begin();
    deliverAll();
    const quint64 generation = capture->generation();
    const QString noteId = *capture->state().activeNoteId;

    // Unlike discard, this leaves stage, generation and note as they were and only lets go of what
    // was being recorded.
    runTask(capture->cancel());
    EXPECT_EQ(capture->state().stage, CaptureStage::recording);
    EXPECT_EQ(capture->generation(), generation);
    EXPECT_TRUE(note(noteId));
    EXPECT_TRUE(pendingRawFiles().isEmpty());
    EXPECT_EQ(script->calls.last(), "stop");
    EXPECT_EQ(recordingCalls().last(), "stop");
    // The stage still reads recording, so the unmoved elapsed time is what shows that the ticks
    // have ended.
    clock.advance(5'000);
    EXPECT_EQ(capture->state().elapsed, milliseconds(0));
}

TEST_F(CaptureRunningTest, DiscardWhileRecordingDeletesThePlaceholderAndItsRawAudio) {
    script->chunks = chunksOf(voicedPcm(2));
    begin();
    deliverAll();
    // Proves that there is a raw file to delete; otherwise the empty list after the discard would
    // say nothing.
    ASSERT_EQ(pendingRawFiles().size(), 1);

    runTask(capture->discard());
    EXPECT_EQ(capture->state(), CaptureState{});
    EXPECT_TRUE(allNotes().isEmpty());
    EXPECT_TRUE(pendingRawFiles().isEmpty());
    EXPECT_EQ(recordingCalls().last(), "stop");
    EXPECT_EQ(script->calls.last(), "stop");
}

}  // namespace
}  // namespace vellis::testing
