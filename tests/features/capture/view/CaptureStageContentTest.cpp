#include "features/capture/view/CaptureStageContent.h"

#include "ManualClock.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureState.h"
#include "features/capture/view/BreathingOrb.h"
#include "features/capture/view/StageDisplay.h"
#include "features/capture/view/StageWidgets.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::ManualClock;

struct StageCase {
    const char* name;
    CaptureStateUpdate change;
    bool viaCloud;
    const char* header;
    CentreChoice centre;
};

TEST(CaptureStageDisplayTest, HeaderAndCentrePerStage) {
    using enum CaptureStage;
    using D = CentreDisplay;
    const QString some = QStringLiteral("some words");
    const StageCase cases[] = {
        {"preparing", {.stage = preparing}, false, "PREPARING", {D::stageLine, "Preparing…"}},
        {"connecting",
         {.stage = preparing, .micConnecting = true},
         false,
         "CONNECTING TO HEADSET",
         {D::stageLine, "Preparing…"}},
        {"recording, nothing heard yet", {.stage = recording}, false, "RECORDING", {D::nothing, {}}},
        {"recording with words",
         {.stage = recording, .liveTranscript = some},
         false,
         "RECORDING",
         {D::liveTranscript, {}}},
        {"paused", {.stage = recording, .paused = true}, false, "PAUSED", {D::nothing, {}}},
        {"extracting", {.stage = extracting}, false, "EXTRACTING", {D::stageLine, "Isolating audio track…"}},
        {"uploading", {.stage = uploading, .liveTranscript = some}, true, "UPLOADING", {D::upload, {}}},
        {"decoding", {.stage = decoding}, false, "DECODING", {D::stageLine, "Decoding audio format…"}},
        {"transcribing on the device",
         {.stage = transcribing},
         false,
         "TRANSCRIBING",
         {D::stageLine, "Transcribing raw audio…"}},
        {"transcribing on the device with words",
         {.stage = transcribing, .liveTranscript = some},
         false,
         "TRANSCRIBING",
         {D::liveTranscript, {}}},
        {"pre-processing in the cloud",
         {.stage = transcribing, .cloudPreparing = true},
         true,
         "PRE-PROCESSING",
         {D::estimate, {}}},
        {"one cloud chunk",
         {.stage = transcribing, .cloudTranscriptChunks = QStringList{some}, .transcribeChunkTotal = 1},
         true,
         "TRANSCRIBING",
         {D::estimate, {}}},
        {"streamed cloud chunks",
         {.stage = transcribing, .cloudTranscriptChunks = QStringList{some}, .transcribeChunkTotal = 3},
         true,
         "TRANSCRIBING",
         {D::chunkStream, {}}},
        {"shaping before the draft",
         {.stage = structuring, .liveTranscript = some},
         false,
         "SHAPING",
         {D::liveTranscript, {}}},
        {"shaping with a draft",
         {.stage = structuring, .liveTranscript = some, .shapedDraft = some},
         false,
         "SHAPING",
         {D::draft, {}}},
        {"shaping without words",
         {.stage = structuring},
         false,
         "SHAPING",
         {D::stageLine, "Structuring your note…"}},
        {"summarizing",
         {.stage = summarizing},
         false,
         "SUMMARIZING",
         {D::stageLine, "Creating brief summary…"}},
        {"saving", {.stage = saving, .shapedDraft = some}, false, "SAVING", {D::draft, {}}},
        {"done", {.stage = done, .liveTranscript = some}, false, "SAVED", {D::stageLine, "Saved…"}},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureState state = CaptureState{}.copyWith(c.change);
        EXPECT_EQ(stageHeader(state), QString::fromUtf8(c.header));
        EXPECT_EQ(centreFor(state, c.viaCloud), c.centre);
    }
}

TEST(CaptureStageDisplayTest, UploadTextsAndChunkPace) {
    CaptureState state = CaptureState{}.copyWith({.stage = CaptureStage::uploading});
    EXPECT_EQ(uploadTitle(state), QStringLiteral("Uploading audio…"));
    EXPECT_EQ(uploadDetail(state), QStringLiteral("Preparing upload…"));
    state = state.copyWith({.uploadedBytes = 3 * 1048576 / 2, .uploadTotalBytes = 4 * 1048576});
    EXPECT_EQ(uploadTitle(state), QStringLiteral("Uploading audio · 38%"));  // 37.5 rounds up
    EXPECT_EQ(uploadDetail(state), QStringLiteral("1.5 MB of 4.0 MB"));
    for (const auto& [since, pace] :
         {std::pair{0, 2000}, {1999, 2000}, {7000, 7000}, {12'000, 12'000}, {40'000, 12'000}})
        EXPECT_EQ(chunkPaceMs(since), pace) << since;
}

class SettableCapture : public CaptureController {
public:
    using CaptureController::CaptureController;
    void set(const CaptureStateUpdate& change) { setState(state().copyWith(change)); }
};

class CaptureStageContentTest : public ::testing::Test {
protected:
    CaptureStageContentTest() {
        capture = std::make_shared<SettableCapture>(container, CaptureEnvironment{&clock, &clock});
        container.overrideWith(captureControllerProvider,
                               std::static_pointer_cast<CaptureController>(capture));
        content = std::make_unique<CaptureStageContent>(
            container, false,
            StageActions{[this] { actions << "back"; }, [this] { actions << "discardRecording"; },
                         [this] { actions << "saveLater"; }, [this] { actions << "discard"; }},
            ViewTime{&clock, &clock});
        content->resize(700, 800);
        content->show();
        testing::processEvents();
    }
    void set(const CaptureStateUpdate& change) {
        capture->set(change);
        testing::processEvents();
    }
    QAbstractButton* button(const char* name) { return content->findChild<QAbstractButton*>(name); }
    bool shown(const char* name) {
        QAbstractButton* found = button(name);
        return found && found->isVisible();
    }

    ManualClock clock;
    ProviderContainer container;
    std::shared_ptr<SettableCapture> capture;
    std::unique_ptr<CaptureStageContent> content;
    QStringList actions;
};

TEST_F(CaptureStageContentTest, RecordingShowsTheClockMicrophoneAndRecordingControls) {
    set({.stage = CaptureStage::recording,
         .elapsed = std::chrono::milliseconds(3'599'000),
         .activeMicLabel = QStringLiteral("Built-in Microphone")});
    EXPECT_EQ(content->header(), "RECORDING");
    EXPECT_EQ(content->elapsedText(), "59:59");
    EXPECT_EQ(content->micChipText(), "Built-in Microphone");
    EXPECT_TRUE(content->orb()->isActive());
    EXPECT_EQ(content->controls(), StageControls::recording);
    EXPECT_TRUE(shown("capture-pause") && shown("capture-stop") && shown("capture-save-later"));
    EXPECT_TRUE(shown("capture-discard-recording"));

    set({.elapsed = std::chrono::milliseconds(3'600'000), .paused = true, .micSilent = true});
    EXPECT_EQ(content->header(), "PAUSED");
    EXPECT_EQ(content->elapsedText(), "1:00:00");
    EXPECT_EQ(content->micChipText(), "No speech detected");
    EXPECT_FALSE(content->orb()->isActive());

    button("capture-back")->click();
    button("capture-discard-recording")->click();
    button("capture-save-later")->click();
    EXPECT_EQ(actions, (QStringList{"back", "discardRecording", "saveLater"}));

    set({.stage = CaptureStage::transcribing});
    EXPECT_EQ(content->controls(), StageControls::processing);
    EXPECT_FALSE(shown("capture-discard-recording"));
    EXPECT_TRUE(shown("capture-discard"));
    EXPECT_FALSE(shown("capture-save-later")) << "only a capture that made its own note is saved for later";
    EXPECT_TRUE(content->elapsedText().isEmpty());
    EXPECT_TRUE(content->micChipText().isEmpty());
    button("capture-discard")->click();
    EXPECT_EQ(actions.last(), "discard");
}

TEST_F(CaptureStageContentTest, EachNewStageLineFadesInWhileRisingIntoPlace) {
    set({.stage = CaptureStage::decoding});
    auto* entering = content->findChild<QWidget*>("capture-centre")->findChild<EnterAnimation*>();
    ASSERT_NE(entering, nullptr);
    EXPECT_EQ(entering->opacity(), 0.0);
    EXPECT_EQ(entering->offset(), EnterAnimation::risePx);
    clock.advance(200);
    EXPECT_GT(entering->opacity(), 0.5) << "eased out";
    EXPECT_LT(entering->opacity(), 1.0);
    clock.advance(200);
    EXPECT_EQ(entering->opacity(), 1.0);
    EXPECT_GT(entering->offset(), 0.0) << "the rise lasts 500 ms";
    clock.advance(100);
    EXPECT_EQ(entering->offset(), 0.0);
    clock.advance(FrameTicker::frameMs);
    EXPECT_EQ(content->findChild<QWidget*>("capture-centre")->graphicsEffect(), nullptr);

    // A new text enters anew; the same text does not.
    set({.stage = CaptureStage::structuring});
    QWidget* centre = content->findChild<QWidget*>("capture-centre");
    EXPECT_EQ(centre->findChild<EnterAnimation*>()->opacity(), 0.0);
}

TEST_F(CaptureStageContentTest, NoticesForTheMicrophoneAndVideoExtraction) {
    set({.stage = CaptureStage::recording, .micNotice = QStringLiteral("Headset disconnected.")});
    EXPECT_EQ(content->notices(), QStringList{"Headset disconnected."});
    set({.stage = CaptureStage::extracting});
    EXPECT_EQ(
        content->notices(),
        QStringList{"Separating the audio from your video. This can take several minutes for a long video."});
    set({.stage = CaptureStage::decoding});
    EXPECT_TRUE(content->notices().isEmpty());
}

TEST_F(CaptureStageContentTest, ChunkArrivalsSetThePaceOfTheNewestChunkBetween2And12Seconds) {
    set({.stage = CaptureStage::transcribing, .transcribeChunkTotal = 5});
    QStringList chunks;
    const auto arrive = [&](qint64 afterMs) {
        clock.advance(afterMs);
        chunks << QStringLiteral("chunk %1").arg(chunks.size());
        set({.cloudTranscriptChunks = chunks, .transcribeChunkIndex = int(chunks.size())});
    };
    arrive(0);
    EXPECT_EQ(content->chunkPaceMs(), 5000) << "the first chunk at the default pace";
    arrive(1000);
    EXPECT_EQ(content->chunkPaceMs(), 2000);
    arrive(7000);
    EXPECT_EQ(content->chunkPaceMs(), 7000);
    arrive(30'000);
    EXPECT_EQ(content->chunkPaceMs(), 12'000);
    content->resetDisplay();
    EXPECT_EQ(content->chunkPaceMs(), 5000);
}

TEST_F(CaptureStageContentTest, TheLiveTranscriptFollowsItsEndUntilTheUserScrollsUp) {
    QString words;
    for (int i = 0; i < 400; ++i) words += QStringLiteral("word%1 ").arg(i);
    set({.stage = CaptureStage::recording, .liveTranscript = words});
    ASSERT_EQ(content->centre().display, CentreDisplay::liveTranscript);
    clock.advance(1000);
    testing::processEvents();
    auto* scroll = content->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "scrolled to the end";
    EXPECT_FALSE(content->isLatestShown());

    bar->setValue(bar->maximum() - 200);
    testing::processEvents();
    EXPECT_TRUE(content->isLatestShown());
    set({.liveTranscript = words + QStringLiteral("more")});
    clock.advance(1000);
    EXPECT_EQ(bar->value(), bar->maximum() - 200 + 0)
        << "not following: the view stays where the user put it";

    content->findChild<QAbstractButton*>("capture-latest")->click();
    clock.advance(1000);
    testing::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(content->isLatestShown());
}

}  // namespace
}  // namespace vellis
