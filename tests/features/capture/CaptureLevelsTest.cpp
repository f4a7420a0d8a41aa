#include "features/capture/CaptureLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vellis {
namespace {

CaptureLevels fed(const std::vector<double>& frames) {
    CaptureLevels levels;
    for (double rms : frames) levels.add(rms);
    return levels;
}

std::vector<double> loudThen(double rms, int frames) {
    std::vector<double> sequence{300.0};
    sequence.insert(sequence.end(), frames, rms);
    return sequence;
}

TEST(CaptureLevels, NormalisedLevelSpansMinusFiftyToMinusSixDecibels) {
    const std::pair<double, double> cases[] = {
        {0.0, 0.0},
        {-5.0, 0.0},
        {100.0, 0.0},  // below -50 dBFS
        {32768.0 * std::pow(10.0, -28.0 / 20.0), 0.5},
        {32768.0 * std::pow(10.0, -6.0 / 20.0), 1.0},
        {32767.0, 1.0},
    };
    for (const auto& [rms, level] : cases)
        EXPECT_NEAR(CaptureLevels::normalisedLevel(rms), level, 1e-9) << rms;
}

// A frame of 260 or more opens the gate until 260 ms of frame time later; below 145 closes it once
// that has passed; anything between leaves it as it is. Frames are 32 ms apart.
TEST(CaptureLevels, TheGateOpensOnLoudFramesAndHoldsThem) {
    struct Case {
        const char* name;
        std::vector<double> frames;
        bool open;
    };
    const std::vector<Case> cases = {
        {"silence", {0, 0}, false},
        {"a middle frame never opens it", {200, 259}, false},
        {"a loud frame opens it", {260}, true},
        {"faint frames up to 256 ms later are held", loudThen(100, 8), true},
        {"a faint frame at 288 ms closes it", loudThen(100, 9), false},
        {"middle frames keep it open however long they last", loudThen(200, 200), true},
        {"a frame of exactly 145 does not close it", loudThen(145, 40), true},
        {"a loud frame renews the hold",
         {300, 100, 100, 100, 100, 100, 100, 300, 100, 100, 100, 100, 100, 100, 100},
         true},
    };
    for (const Case& c : cases) EXPECT_EQ(fed(c.frames).isGateOpen(), c.open) << c.name;
}

TEST(CaptureLevels, OnlyAnOpenGateLetsTheLevelShow) {
    // With the gate closed, a frame of 200 shows nothing.
    EXPECT_EQ(fed({200}).levelAgo(0), 0.0);

    // 100 ms after a loud frame the hold still lets a frame of 200 raise the level.
    CaptureLevels held = fed({300, 100, 100});
    const double beforeHeld = held.levelAgo(0);
    held.add(200);
    EXPECT_GT(held.levelAgo(0), beforeHeld);

    // Once the hold has passed and a faint frame closed the gate, the same frame lets it fall.
    CaptureLevels closed = fed(loudThen(100, 9));
    const double beforeClosed = closed.levelAgo(0);
    closed.add(200);
    EXPECT_LT(closed.levelAgo(0), beforeClosed);

    // Held open, frames of 200 settle at their own level.
    EXPECT_NEAR(fed(loudThen(200, 200)).smoothed(), CaptureLevels::normalisedLevel(200), 1e-6);
}

TEST(CaptureLevels, TheLevelRisesFastAndFallsSlowly) {
    CaptureLevels levels;
    levels.add(3000);
    const double target = CaptureLevels::normalisedLevel(3000);
    EXPECT_NEAR(levels.smoothed(), target * 0.5, 1e-12);
    levels.add(0);  // the gate holds, but the frame's own level is 0
    EXPECT_NEAR(levels.smoothed(), target * 0.5 * 0.9, 1e-12);
}

TEST(CaptureLevels, LevelAgoReadsTheRingBackwardsAndNothingOlderThanIt) {
    CaptureLevels levels;
    for (int i = 0; i < 130; ++i) levels.add(300 + 100 * i);  // a rising level: every frame differs
    const auto newest = float(levels.smoothed());
    EXPECT_EQ(levels.levelAgo(0), newest);
    EXPECT_EQ(levels.levelAgo(15), newest);  // rounds to this frame
    EXPECT_LT(levels.levelAgo(16), newest);  // rounds (half up) to the previous one
    EXPECT_EQ(levels.levelAgo(32), levels.levelAgo(47));
    EXPECT_NE(levels.levelAgo(3040), 0.0);  // the oldest kept frame
    EXPECT_EQ(levels.levelAgo(3056), 0.0);  // 96 frames ago: past the ring
    EXPECT_EQ(levels.levelAgo(3100), 0.0);
    EXPECT_EQ(levels.levelAgo(-64), 0.0);

    // The indexed read goes oldest first and ends with the newest.
    for (int i = 0; i < CaptureLevels::capacity; ++i)
        EXPECT_EQ(levels[i], levels.levelAgo((CaptureLevels::capacity - 1 - i) * 32)) << i;
    EXPECT_EQ(levels[CaptureLevels::capacity - 1], newest);

    // Before the ring is full, only what was added is there.
    const CaptureLevels young = fed({3000, 3000, 3000});
    EXPECT_NE(young.levelAgo(64), 0.0);
    EXPECT_EQ(young.levelAgo(96), 0.0);
    EXPECT_EQ(young[0], young.levelAgo(64));
    EXPECT_EQ(young[3], 0.0);
}

TEST(CaptureLevels, ResetForgetsEverythingAndClosesTheGate) {
    CaptureLevels levels = fed(loudThen(3000, 150));
    levels.reset();
    EXPECT_EQ(levels.count(), 0);
    EXPECT_EQ(levels.smoothed(), 0.0);
    EXPECT_FALSE(levels.isGateOpen());
    for (int ms : {0, 32, 1000, 3040, 3100}) EXPECT_EQ(levels.levelAgo(ms), 0.0) << ms;
    for (int i = 0; i < CaptureLevels::capacity; ++i) EXPECT_EQ(levels[i], 0.0) << i;
    // The hold went with it: a middle frame right after shows nothing.
    levels.add(200);
    EXPECT_EQ(levels.levelAgo(0), 0.0);
}

}  // namespace
}  // namespace vellis
