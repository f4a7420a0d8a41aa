#include "features/capture/view/ProgressBars.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::ManualClock;

TEST(ProgressBarsTest, EstimateReadingCountsDownAndNeverFillsTheBar) {
    struct Case {
        qint64 elapsed;
        qint64 estimate;
        std::optional<double> fraction;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, std::nullopt, "This can take a moment…"},
        {5000, 0, std::nullopt, "This can take a moment…"},
        {0, 12'000, 0.0, "~12s remaining"},
        {6000, 12'000, 0.5, "~6s remaining"},
        {6001, 12'000, 6001.0 / 12'000, "~6s remaining"},  // 5.999 s left round up
        {11'000, 12'000, 11.0 / 12, "~1s remaining"},
        {11'001, 12'000, 11'001.0 / 12'000, "~1s remaining"},
        {12'000, 12'000, 0.98, "Almost done…"},
        {40'000, 12'000, 0.98, "Almost done…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.elapsed << " of " << c.estimate);
        const EstimateReading reading = estimateReading(c.elapsed, c.estimate);
        EXPECT_EQ(reading.label, QString::fromUtf8(c.label));
        ASSERT_EQ(reading.fraction.has_value(), c.fraction.has_value());
        if (c.fraction) EXPECT_DOUBLE_EQ(*reading.fraction, *c.fraction);
    }
}

TEST(ProgressBarsTest, BarGeometryOnTheSharedTrack) {
    EXPECT_EQ(capture_bars::fill(0.25), QRectF(0, 0, 60, 6));
    EXPECT_EQ(capture_bars::fill(-1), QRectF(0, 0, 0, 6));
    EXPECT_EQ(capture_bars::fill(3), QRectF(0, 0, 240, 6));
    // The sweep enters from beyond the left end and reaches the right end after 1.4 s.
    struct Case {
        qint64 elapsed;
        double left;
    };
    for (const Case& c :
         {Case{0, -76.8}, Case{700, 81.6}, Case{1400, -76.8}, Case{1399, 240 - 316.8 / 1400}}) {
        SCOPED_TRACE(c.elapsed);
        const QRectF segment = capture_bars::sweep(c.elapsed);
        EXPECT_NEAR(segment.left(), c.left, 1e-9);
        EXPECT_DOUBLE_EQ(segment.width(), 76.8);
    }
}

TEST(ProgressBarsTest, UploadBarSlidesToANewShareOver260Ms) {
    ManualClock clock;
    UploadBar bar(std::nullopt, ViewTime{&clock, &clock});
    EXPECT_EQ(bar.shownFraction(), 0.0) << "an upload of unknown size shows an empty bar";
    bar.setProgress(0.5);
    EXPECT_EQ(bar.shownFraction(), 0.0);
    clock.advance(130);
    EXPECT_GT(bar.shownFraction(), 0.25) << "eases out: more than half the way at half the time";
    EXPECT_LT(bar.shownFraction(), 0.5);
    clock.advance(130);
    EXPECT_EQ(bar.shownFraction(), 0.5);
    clock.advance(FrameTicker::frameMs);
    EXPECT_EQ(clock.activeTimerCount(), 0) << "no frames once the slide is over";
    bar.setProgress(std::nullopt);
    clock.advance(300);
    EXPECT_EQ(bar.shownFraction(), 0.0);
}

TEST(ProgressBarsTest, EstimateBarCountsFromItsCreationOnTheInjectedClock) {
    ManualClock clock;
    TranscribeEstimateBar bar(12'000, ViewTime{&clock, &clock});
    EXPECT_EQ(bar.label(), "~12s remaining");
    clock.advance(6000);
    EXPECT_EQ(bar.label(), "~6s remaining");
    clock.advance(7000);
    EXPECT_EQ(bar.label(), QStringLiteral("Almost done…"));
    EXPECT_DOUBLE_EQ(*bar.reading().fraction, 0.98);

    TranscribeEstimateBar unknown(0, ViewTime{&clock, &clock});
    EXPECT_EQ(unknown.label(), QStringLiteral("This can take a moment…"));
    EXPECT_NE(unknown.findChild<IndeterminateBar*>(), nullptr);
    EXPECT_EQ(unknown.findChild<EstimateProgressBar*>(), nullptr);
}

}  // namespace
}  // namespace vellis
