#include "features/capture/view/CaptureMiniBar.h"

#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureControllerFixture.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureScreen.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/notes/player/FakeAudioBackend.h"
#include "router/AppRouterProvider.h"

#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// A capture controller whose state the test sets directly.
class SettableCapture : public CaptureController {
public:
    using CaptureController::CaptureController;
    void set(const CaptureStateUpdate& change) { setState(state().copyWith(change)); }
};

// An audio player without sound whose loaded note the test sets directly.
class LoadablePlayer : public AudioPlayerController {
public:
    LoadablePlayer()
        : AudioPlayerController(std::make_unique<testing::FakeAudioBackend>(),
                                std::make_shared<NowPlayingSink>(), nullptr) {}
    void load(const QString& noteId) {
        AudioPlayerState next;
        next.id = noteId;
        setState(next);
    }
};

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A window with a page below that counts its clicks and the mini bar's layer over all of it,
// as the root view stacks them.
class CaptureMiniBarTest : public ::testing::Test {
protected:
    CaptureMiniBarTest() {
        capture = std::make_shared<SettableCapture>(container);
        container.overrideWith(captureControllerProvider,
                               std::static_pointer_cast<CaptureController>(capture));
        container.overrideWith(audioPlayerControllerProvider,
                               std::static_pointer_cast<AudioPlayerController>(player));
        page = new QPushButton(QStringLiteral("page"), &window);
        QObject::connect(page, &QPushButton::clicked, [this] { ++pageClicks; });
        layer = new CaptureMiniBar(container, &window);
        resize(1400, 900);
        window.show();
        testing::processEvents();
    }
    void resize(int width, int height) {
        window.resize(width, height);
        page->setGeometry(0, 0, width, height);
        layer->setGeometry(0, 0, width, height);
        testing::processEvents();
    }
    void setStage(CaptureStage stage) {
        capture->set(CaptureStateUpdate{.stage = stage});
        testing::processEvents();
    }
    // A click where a person would click: the window decides which widget is under the pointer.
    void clickAt(QPoint point) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
        testing::processEvents();
    }
    const Destination& routed() { return container.read(appRouterProvider)->destination(); }

    ProviderContainer container;
    std::shared_ptr<SettableCapture> capture;
    std::shared_ptr<LoadablePlayer> player = std::make_shared<LoadablePlayer>();
    QWidget window;
    QPushButton* page = nullptr;
    CaptureMiniBar* layer = nullptr;
    int pageClicks = 0;
};

TEST_F(CaptureMiniBarTest, ShowsOnlyWhileACaptureRunsAwayFromItsView) {
    struct Case {
        CaptureStage stage;
        bool shown;
    };
    const Case cases[] = {
        {CaptureStage::preparing, false},  {CaptureStage::recording, true},
        {CaptureStage::extracting, true},  {CaptureStage::uploading, true},
        {CaptureStage::decoding, true},    {CaptureStage::transcribing, true},
        {CaptureStage::structuring, true}, {CaptureStage::summarizing, true},
        {CaptureStage::saving, true},      {CaptureStage::done, false},
        {CaptureStage::error, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.stage).toStdString());
        setStage(c.stage);
        EXPECT_EQ(layer->isBarShown(), c.shown);
        EXPECT_EQ(layer->isVisible(), c.shown) << "a layer without a bar stays out of the way";
        if (!c.shown) continue;
        const bool recording = c.stage == CaptureStage::recording;
        EXPECT_EQ(layer->recordingBar()->isVisible(), recording);
        EXPECT_EQ(layer->processingBar()->isVisible(), !recording);

        // Not while the capture view is on screen or requested in the pane.
        container.read(captureScreenActiveProvider)->set(true);
        EXPECT_FALSE(layer->isBarShown());
        container.read(captureScreenActiveProvider)->set(false);
        container.read(captureInPaneProvider)->reopen();
        EXPECT_FALSE(layer->isBarShown());
        container.read(captureInPaneProvider)->clear();
        EXPECT_TRUE(layer->isBarShown());
    }
}

TEST_F(CaptureMiniBarTest, SpansTheReadingPaneWhenWideAndSitsAboveTheAudioPlayer) {
    setStage(CaptureStage::recording);
    struct Case {
        QSize window;
        bool playerHoldsNote;
        QRect bar;
    };
    const Case cases[] = {
        {{1400, 900}, false, {469, 836, 931, 64}},  // list pane 400 + rail 68 + divider 1
        {{1400, 900}, true, {469, 772, 931, 64}},
        {{1024, 768}, false, {407, 704, 617, 64}},  // 0.33 x 1024 = 337.92
        {{800, 600}, false, {0, 536, 800, 64}},
        {{800, 600}, true, {0, 472, 800, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.width() << " player " << c.playerHoldsNote);
        if (c.playerHoldsNote) {
            player->load("n1");
        } else {
            testing::runTask(player->close());
        }
        resize(c.window.width(), c.window.height());
        EXPECT_EQ(layer->barRect(), c.bar);
        EXPECT_EQ(layer->recordingBar()->geometry(), c.bar);
        EXPECT_EQ(layer->mask(), QRegion(c.bar));
    }
}

TEST_F(CaptureMiniBarTest, ClicksBesideTheBarReachThePageAndATapOnItReopensTheCapture) {
    for (const CaptureStage stage : {CaptureStage::preparing, CaptureStage::recording}) {
        setStage(stage);
        pageClicks = 0;
        clickAt({700, 300});
        clickAt({200, 870});  // beside the bar, level with it: the list pane
        EXPECT_EQ(pageClicks, 2);
    }
    // Wide: the capture comes back in the reading pane, and the page below hears nothing.
    pageClicks = 0;
    clickAt(layer->recordingBar()->textRect().center() + layer->barRect().topLeft());
    EXPECT_EQ(pageClicks, 0);
    EXPECT_EQ(container.read(captureInPaneProvider)->state(), (CaptureInPaneRequest{true, std::nullopt}));
    EXPECT_EQ(routed(), Destination());
    container.read(captureInPaneProvider)->clear();

    // Narrow: the capture route is pushed to attach to the running capture.
    resize(800, 600);
    setStage(CaptureStage::transcribing);
    clickAt(layer->barRect().center());
    EXPECT_EQ(routed(), Destination(CaptureScreenArgs{NewNoteTarget{}, true, false}));
    EXPECT_FALSE(container.read(captureInPaneProvider)->state().has_value());
    EXPECT_EQ(pageClicks, 0);
}

TEST_F(CaptureMiniBarTest, EachVariantShowsItsTextsAndRepaintsOnlyWhenTheyChange) {
    capture->set(
        CaptureStateUpdate{.stage = CaptureStage::recording, .elapsed = std::chrono::milliseconds(65'400)});
    testing::processEvents();
    minibar::RecordingBar* recording = layer->recordingBar();
    EXPECT_EQ(recording->title(), "Recording");
    EXPECT_EQ(recording->detail(), "01:05");
    PaintCounter recordingPaints(recording);
    // The live transcript and the sub-second part of the time change nothing the bar shows.
    capture->set(CaptureStateUpdate{.liveTranscript = QStringLiteral("hello"),
                                    .elapsed = std::chrono::milliseconds(65'900)});
    testing::processEvents();
    EXPECT_EQ(recordingPaints.paints, 0);
    capture->set(CaptureStateUpdate{.elapsed = std::chrono::milliseconds(3'726'000), .paused = true});
    testing::processEvents();
    EXPECT_GE(recordingPaints.paints, 1);
    EXPECT_EQ(recording->title(), "Paused");
    EXPECT_EQ(recording->detail(), "1:02:06");

    setStage(CaptureStage::uploading);
    minibar::ProcessingBar* processing = layer->processingBar();
    EXPECT_EQ(processing->title(), QStringLiteral("Creating your note…"));
    EXPECT_EQ(processing->detail(), QStringLiteral("Uploading…"));
    capture->set(CaptureStateUpdate{.uploadedBytes = 125, .uploadTotalBytes = 1000});
    testing::processEvents();
    EXPECT_EQ(processing->detail(), QStringLiteral("Uploading · 13%"));
    PaintCounter processingPaints(processing);
    capture->set(CaptureStateUpdate{.liveTranscript = QStringLiteral("more words"), .uploadedBytes = 126});
    testing::processEvents();
    EXPECT_EQ(processingPaints.paints, 0) << "the label still reads 13%";

    const std::pair<CaptureStage, const char*> labels[] = {
        {CaptureStage::extracting, "Extracting audio…"}, {CaptureStage::decoding, "Decoding audio…"},
        {CaptureStage::transcribing, "Transcribing…"},   {CaptureStage::structuring, "Shaping…"},
        {CaptureStage::summarizing, "Summarizing…"},     {CaptureStage::saving, "Saving…"},
    };
    for (const auto& [stage, label] : labels) {
        setStage(stage);
        EXPECT_EQ(processing->detail(), QString::fromUtf8(label));
    }
    EXPECT_EQ(processingStageLabel(CaptureStage::done, std::nullopt), QStringLiteral("Working…"));
}

TEST(CaptureMiniBarTexts, ElapsedTimeReadsAsAClock) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00"},           {999, "00:00"},         {307'000, "05:07"},       {3'599'999, "59:59"},
        {3'600'000, "1:00:00"}, {3'907'000, "1:05:07"}, {36'000'000, "10:00:00"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(elapsedClockText(std::chrono::milliseconds(ms)), QString::fromUtf8(text)) << ms;
}

// The bar over the real capture controller with a scripted microphone.
class CaptureMiniBarRecordingTest : public testing::CaptureControllerFixture {
protected:
    void SetUp() override {
        window.resize(1400, 900);
        layer = new CaptureMiniBar(*container, &window);
        layer->setGeometry(0, 0, 1400, 900);
        window.show();
    }
    QAbstractButton* button(const char* name) { return layer->findChild<QAbstractButton*>(name); }

    QWidget window;
    CaptureMiniBar* layer = nullptr;
};

TEST_F(CaptureMiniBarRecordingTest, PauseResumeAndStopFromTheBar) {
    script->chunks = testing::chunksOf(testing::voicedPcm(1));
    begin();
    deliverAll();
    ASSERT_TRUE(layer->isBarShown());
    ASSERT_TRUE(layer->recordingBar()->isVisible());

    button("capture-mini-bar-pause")->click();
    ASSERT_TRUE(waitUntil([this] { return capture->state().paused; }));
    EXPECT_EQ(layer->recordingBar()->title(), "Paused");
    EXPECT_EQ(button("capture-mini-bar-pause")->accessibleName(), "Resume");
    button("capture-mini-bar-pause")->click();
    ASSERT_TRUE(waitUntil([this] { return !capture->state().paused; }));
    EXPECT_EQ(layer->recordingBar()->title(), "Recording");

    // Stopping turns the bar into the processing bar until the note is done.
    QStringList seen;
    QObject::connect(capture.get(), &StateNotifier::changed, &window, [&] {
        const QString now = !layer->isBarShown()                 ? "hidden"
                            : layer->recordingBar()->isVisible() ? "recording"
                                                                 : "processing";
        if (seen.isEmpty() || seen.last() != now) seen << now;
    });
    button("capture-mini-bar-stop")->click();
    ASSERT_TRUE(waitUntil([this] { return capture->state().stage == CaptureStage::done; }));
    EXPECT_EQ(seen, (QStringList{"processing", "hidden"}));
    EXPECT_TRUE(channels().methodsCalledOn(QStringLiteral("app.vellis/processing")).contains("start"))
        << "stopped from the bar, the capture goes on in the background";
    EXPECT_FALSE(layer->isVisible());
}

}  // namespace
}  // namespace vellis
