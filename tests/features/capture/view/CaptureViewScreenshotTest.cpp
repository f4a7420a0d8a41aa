#include "features/capture/view/BreathingOrb.h"
#include "features/capture/view/CaptureMiniBar.h"
#include "features/capture/view/CaptureStageContent.h"
#include "features/capture/view/CaptureStatsFlyout.h"
#include "features/capture/view/FlowingTranscript.h"
#include "features/capture/view/ProgressBars.h"

#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureLevels.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/VellisHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::ManualClock;

// A page-coloured stand for one piece, with room around it.
class Stand : public QWidget {
public:
    explicit Stand(QWidget* piece, QSize size) {
        resize(size);
        piece->setParent(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(piece, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::of(this).colors.paper); }
};

class SettableCapture : public CaptureController {
public:
    using CaptureController::CaptureController;
    void set(const CaptureStateUpdate& change) { setState(state().copyWith(change)); }
};

class CaptureViewScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VellisFonts::registerBundledFonts(); }
    void TearDown() override { Theme::instance().setBrightness(Brightness::Light, false); }

    QDir folder() const { return QDir(testing::screenshotFolder()); }
    void save(QWidget& widget, const QString& name, const char* theme) {
        widget.show();
        testing::processEvents();
        const QImage picture = widget.grab().toImage();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(folder().filePath(QStringLiteral("capture-%1-%2.png").arg(name, theme))));
    }
    static constexpr std::pair<Brightness, const char*> themes[] = {{Brightness::Light, "light"},
                                                                    {Brightness::Dark, "dark"}};
};

TEST_F(CaptureViewScreenshotTest, OrbTranscriptAndBars) {
    for (const auto& [brightness, theme] : themes) {
        Theme::instance().setBrightness(brightness, false);
        ManualClock clock;
        const ViewTime time{&clock, &clock};

        const CaptureLevels silent;
        Stand idle(new BreathingOrb(111, silent, false, time), {300, 300});
        idle.show();
        clock.advance(1000);
        save(idle, "orb-idle", theme);

        CaptureLevels loud;
        Stand active(new BreathingOrb(111, loud, true, time), {300, 300});
        active.show();
        for (int i = 0; i < 40; ++i) {
            loud.add(i % 3 == 0 ? 9'000 : 22'000);
            clock.advance(CaptureLevels::frameMs);
        }
        save(active, "orb-loud", theme);

        const QString said = QStringLiteral(
            "So the plan for the week is simple. We finish the draft on Tuesday, send it round for "
            "comments, and fold the answers in by Friday.");
        auto* transcript = new FlowingTranscript(said, VellisType::standard().body.withLineHeight(1.7),
                                                 Theme::instance().current().colors.ink, true, 5000, time);
        transcript->setFixedWidth(520);
        Stand reveal(transcript, {580, 220});
        reveal.show();
        clock.advance(2200);  // about halfway through the reveal
        reveal.update();
        save(reveal, "transcript-mid-fade", theme);

        Stand estimate(new EstimateProgressBar(0.42), {300, 60});
        save(estimate, "bar-estimate", theme);
        Stand sweep(new IndeterminateBar(500), {300, 60});
        save(sweep, "bar-indeterminate", theme);
        Stand upload(new UploadBar(0.7, time), {300, 60});
        save(upload, "bar-upload", theme);
        Stand countdown(new TranscribeEstimateBar(12'000, time), {300, 90});
        clock.advance(4000);
        save(countdown, "bar-transcribe-estimate", theme);
    }
}

TEST_F(CaptureViewScreenshotTest, MiniBarVariantsInBothLayouts) {
    for (const auto& [brightness, theme] : themes) {
        Theme::instance().setBrightness(brightness, false);
        for (const QSize size : {QSize(1400, 900), QSize(1024, 768), QSize(800, 600)}) {
            ProviderContainer container;
            auto capture = std::make_shared<SettableCapture>(container);
            container.overrideWith(captureControllerProvider,
                                   std::static_pointer_cast<CaptureController>(capture));
            Stand window(new QWidget, size);
            auto* layer = new CaptureMiniBar(container, &window);
            layer->setGeometry(QRect(QPoint(), size));
            const QString dims = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());

            capture->set(CaptureStateUpdate{.stage = CaptureStage::recording,
                                            .elapsed = std::chrono::milliseconds(187'000)});
            save(window, "minibar-recording-" + dims, theme);
            capture->set(CaptureStateUpdate{
                .stage = CaptureStage::uploading, .uploadedBytes = 420, .uploadTotalBytes = 1000});
            save(window, "minibar-processing-" + dims, theme);
            EXPECT_TRUE(layer->isBarShown());
        }
    }
}

TEST_F(CaptureViewScreenshotTest, StagesRoutedAndInThePane) {
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("we went over the plan for the launch and agreed on the dates ");
    const std::pair<const char*, CaptureStateUpdate> stages[] = {
        {"recording",
         {.stage = CaptureStage::recording,
          .liveTranscript = words,
          .elapsed = std::chrono::milliseconds(754'000),
          .activeMicLabel = QStringLiteral("Built-in Microphone")}},
        {"paused", {.paused = true, .micSilent = true}},
        {"transcribing", {.stage = CaptureStage::transcribing, .paused = false}},
        {"upload",
         {.stage = CaptureStage::uploading, .uploadedBytes = 3'500'000, .uploadTotalBytes = 9'000'000}},
        {"structuring-draft",
         {.stage = CaptureStage::structuring,
          .shapedDraft =
              QStringLiteral("## Launch plan\n\n- Dates agreed for the beta and the public release\n"
                             "- Marketing starts two weeks before\n- Support rota set for launch week")}},
    };
    for (const auto& [brightness, theme] : themes) {
        Theme::instance().setBrightness(brightness, false);
        for (const bool inPane : {false, true}) {
            ManualClock clock;
            ProviderContainer container;
            auto capture = std::make_shared<SettableCapture>(container);
            container.overrideWith(captureControllerProvider,
                                   std::static_pointer_cast<CaptureController>(capture));
            const QSize size = inPane ? QSize(931, 900) : QSize(1024, 768);
            Stand window(new QWidget, size);
            auto* content = new CaptureStageContent(container, false, {}, ViewTime{&clock, &clock}, &window);
            content->setGeometry(QRect(QPoint(), size));
            if (!inPane) new GrainOverlay(&window);
            for (const auto& [name, change] : stages) {
                capture->set(change);
                window.show();
                testing::processEvents();
                clock.advance(1500);
                testing::processEvents();
                save(window,
                     QStringLiteral("view-%1-%2").arg(name, inPane ? "pane-1400x900" : "routed-1024x768"),
                     theme);
            }
        }
    }
}

TEST_F(CaptureViewScreenshotTest, StatisticsFlyout) {
    CaptureStats stats;
    stats.asrModel = "small";
    stats.asrBackend = "GPU";
    stats.formatModel = "Gemma4 E2B";
    stats.formatBackend = "CPU";
    stats.segmentTargetSeconds = 30;
    stats.audioSeconds = 185.6;
    stats.segmentCount = 7;
    stats.transcriptionMs = 14'320;
    stats.chunkMs = {1'820, 2'010, 2'200, 1'980, 2'150, 2'060, 2'100};
    stats.tailDrainMs = 1'250;
    stats.structureMs = 31'400;
    stats.summarizeMs = 6'900;
    stats.transcriptChars = 2'940;
    stats.outputChars = 1'760;
    stats.totalMs = 41'700;
    stats.batteryConsumedPct = 3;
    stats.maxBatteryTempC = 37.4;
    stats.deviceModel = "Framework Laptop 13";
    stats.androidVersion = "Debian GNU/Linux 12";
    stats.peakMemoryBytes = 2'400'000'000;
    for (const auto& [brightness, theme] : themes) {
        Theme::instance().setBrightness(brightness, false);
        Stand window(new QWidget, {1024, 768});
        window.show();
        VellisHost::registerWindow(&window);
        auto task = showCaptureStats(&window, stats);
        QTest::qWait(400);  // the panel slides in on real time
        save(window, "stats-flyout", theme);
        for (auto* close : window.findChildren<QAbstractButton*>("side-flyout-close")) close->click();
        testing::runTask(std::move(task));
        VellisHost::unregisterWindow(&window);
    }
}

}  // namespace
}  // namespace vellis
