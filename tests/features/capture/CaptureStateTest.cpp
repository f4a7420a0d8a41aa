#include "QtPrinting.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureState.h"
#include "features/capture/EnumText.h"

#include <gtest/gtest.h>

#include <functional>

namespace vellis {
namespace {

// A state with every optional field and a few others set, to see what a copy keeps.
CaptureState busyState() {
    CaptureState state;
    state.stage = CaptureStage::error;
    state.liveTranscript = "so the plan is";
    state.uploadedBytes = 10;
    state.savedNoteId = "saved";
    state.error = "Could not save the note.";
    state.errorTitle = "Saving failed";
    state.activeNoteId = "active";
    state.micNotice = "Using the built-in microphone.";
    return state;
}

// An update that gives every field a value other than busyState()'s, and the state it makes.
CaptureStateUpdate everyField() {
    return {CaptureStage::saving,
            "live",
            "# Draft",
            std::chrono::seconds(42),
            NoteStyle::prose,
            7,
            9,
            300,
            40,
            true,
            QStringList{"one", "two"},
            2,
            5,
            true,
            "saved-2",
            "error-2",
            "title-2",
            true,
            true,
            true,
            true,
            "active-2",
            true,
            "USB Mic",
            "notice-2",
            true};
}

CaptureState everyFieldState() {
    return {CaptureStage::saving,
            "live",
            "# Draft",
            std::chrono::seconds(42),
            NoteStyle::prose,
            7,
            9,
            300,
            40,
            true,
            QStringList{"one", "two"},
            2,
            5,
            true,
            "saved-2",
            "error-2",
            "title-2",
            true,
            true,
            true,
            true,
            "active-2",
            true,
            "USB Mic",
            "notice-2",
            true};
}

TEST(CaptureStateTest, CopyWithReplacesOnlyWhatItIsGiven) {
    struct Case {
        const char* name;
        CaptureStateUpdate update;
        std::function<void(CaptureState&)> expectedChange;
    };
    const Case cases[] = {
        {"nothing keeps everything, the optional texts included", {}, [](CaptureState&) {}},
        {"a stage keeps the error",
         {.stage = CaptureStage::preparing},
         [](CaptureState& s) { s.stage = CaptureStage::preparing; }},
        {"none for an optional text keeps it",
         {.error = std::nullopt, .micNotice = std::nullopt},
         [](CaptureState&) {}},
        {"a new error replaces the old",
         {.error = QString("Another failure.")},
         [](CaptureState& s) { s.error = "Another failure."; }},
        {"a new active note",
         {.activeNoteId = QString("other")},
         [](CaptureState& s) { s.activeNoteId = "other"; }},
        {"clearActiveNote clears it",
         {.clearActiveNote = true},
         [](CaptureState& s) { s.activeNoteId.reset(); }},
        {"clearActiveNote beats a given id",
         {.activeNoteId = QString("other"), .clearActiveNote = true},
         [](CaptureState& s) { s.activeNoteId.reset(); }},
        {"every field at once", everyField(), [](CaptureState& s) { s = everyFieldState(); }},
    };
    for (const Case& c : cases) {
        CaptureState expected = busyState();
        c.expectedChange(expected);
        EXPECT_EQ(busyState().copyWith(c.update), expected) << c.name;
    }
}

TEST(CaptureStateTest, UploadProgressIsAFractionOnlyOnceTheSizeIsKnown) {
    const struct {
        qint64 uploaded;
        qint64 total;
        std::optional<double> expected;
    } cases[] = {
        {0, 0, std::nullopt}, {500, 0, std::nullopt}, {5, -1, std::nullopt},
        {0, 1, 0.0},          {1, 4, 0.25},           {4, 4, 1.0},
        {9, 4, 1.0},          {-3, 4, 0.0},
    };
    for (const auto& c : cases) {
        CaptureState state;
        state.uploadedBytes = c.uploaded;
        state.uploadTotalBytes = c.total;
        EXPECT_EQ(state.uploadProgress(), c.expected) << c.uploaded << " of " << c.total;
    }
}

TEST(CaptureStateTest, OnlyTheStagesBetweenRecordingAndResultAreProcessing) {
    const struct {
        CaptureStage stage;
        const char* text;
        bool processing;
    } cases[] = {
        {CaptureStage::preparing, "CaptureStage.preparing", false},
        {CaptureStage::recording, "CaptureStage.recording", false},
        {CaptureStage::extracting, "CaptureStage.extracting", true},
        {CaptureStage::uploading, "CaptureStage.uploading", true},
        {CaptureStage::decoding, "CaptureStage.decoding", true},
        {CaptureStage::transcribing, "CaptureStage.transcribing", true},
        {CaptureStage::structuring, "CaptureStage.structuring", true},
        {CaptureStage::summarizing, "CaptureStage.summarizing", true},
        {CaptureStage::saving, "CaptureStage.saving", true},
        {CaptureStage::done, "CaptureStage.done", false},
        {CaptureStage::error, "CaptureStage.error", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(enumText(c.stage), c.text);
        EXPECT_EQ(stageIsProcessing(c.stage), c.processing) << c.text;
    }
}

TEST(CaptureControllerTest, StartsIdleInTheInitialStateAndLivesForTheRun) {
    ProviderContainer container;
    const auto controller = container.read(captureControllerProvider);
    const CaptureState& state = controller->state();
    EXPECT_EQ(state, CaptureState{});
    EXPECT_EQ(state.stage, CaptureStage::preparing);
    EXPECT_EQ(state.style, NoteStyle::outline);
    EXPECT_EQ(state.elapsed.count(), 0);
    EXPECT_EQ(state.activeMicLabel, "");
    EXPECT_EQ(state.uploadProgress(), std::nullopt);
    EXPECT_FALSE(state.savedNoteId || state.error || state.errorTitle || state.activeNoteId ||
                 state.micNotice);
    EXPECT_FALSE(controller->isRecording());
    EXPECT_FALSE(controller->isProcessing());
    EXPECT_FALSE(controller->viaCloud() || controller->createdNote() || controller->retranscribing());
    EXPECT_EQ(controller->generation(), 0u);
    EXPECT_EQ(container.read(captureControllerProvider), controller);
}

}  // namespace
}  // namespace vellis
