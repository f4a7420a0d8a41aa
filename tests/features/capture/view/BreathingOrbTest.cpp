#include "features/capture/view/BreathingOrb.h"

#include "ManualClock.h"
#include "TestSupport.h"
#include "features/capture/CaptureLevels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vellis {
namespace {

using testing::ManualClock;

TEST(BreathingOrbTest, GeometryAtRestForSize111) {
    const OrbGeometry g = orbGeometry(OrbInputs{0, 0, 0, {0, 0, 0}, 111});
    const double unit = 111.0 / 128;
    EXPECT_DOUBLE_EQ(g.side, 197.71875);
    EXPECT_DOUBLE_EQ(g.coreRadius, 55.5 * 0.96);
    EXPECT_DOUBLE_EQ(g.glowRadius, 55.5 * 0.96 * 1.18);
    EXPECT_DOUBLE_EQ(g.glowOpacity, 0.28);
    EXPECT_NEAR(g.glowSigma, 26.0, 0.02);
    // The outermost ring is invisible while idle, so only two are drawn, inside out.
    ASSERT_EQ(g.rings.size(), 2);
    EXPECT_EQ(g.rings[0], (OrbRing{0, (55.5 + 22 * unit) * 0.94, 0.30, 1}));
    EXPECT_EQ(g.rings[1], (OrbRing{1, (55.5 + 44 * unit) * 0.94, 0.15, 1}));
}

TEST(BreathingOrbTest, GeometryFollowsTheBreathWhenIdleAndTheLevelsWhenActive) {
    struct Case {
        const char* name;
        OrbInputs in;
        double core;  // as a share of the radius
        double glowOpacity;
        QList<double> ringOpacities;
        QList<double> ringWidths;
    };
    const Case cases[] = {
        {"idle, full breath", {1, 0, 1, {1, 1, 1}, 128}, 1.06, 0.42, {0.65, 0.35}, {1, 1}},
        {"active, loud", {0, 1, 1, {1, 1, 1}, 128}, 1.04, 0.34, {0.64, 0.43, 0.26}, {1.7, 1.7, 1.7}},
        {"active, silent", {0.5, 1, 0, {0, 0, 0}, 128}, 0.97, 0.20, {0.22, 0.13, 0.06}, {1, 1, 1}},
        // The outermost ring fades in from nothing: at 0.04 of the blend it is at 0.0024, not drawn.
        {"blend 0.04, silent",
         {0, 0.04, 0, {0, 0, 0}, 128},
         0.96 + 0.01 * 0.04,
         0.28 - 0.08 * 0.04,
         {0.30 - 0.08 * 0.04, 0.15 - 0.02 * 0.04},
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrbGeometry g = orbGeometry(c.in);
        EXPECT_NEAR(g.coreRadius, 64 * c.core, 1e-9);
        EXPECT_NEAR(g.glowOpacity, c.glowOpacity, 1e-9);
        ASSERT_EQ(g.rings.size(), c.ringOpacities.size());
        for (qsizetype i = 0; i < g.rings.size(); ++i) {
            EXPECT_NEAR(g.rings[i].opacity, c.ringOpacities[i], 1e-9) << i;
            EXPECT_NEAR(g.rings[i].strokeWidth, c.ringWidths[i], 1e-9) << i;
        }
    }
}

// A meter whose newest level is `level` and which holds `frames` frames of it.
CaptureLevels meterAt(double rms, int frames) {
    CaptureLevels levels;
    for (int i = 0; i < frames; ++i) levels.add(rms);
    return levels;
}

TEST(BreathingOrbTest, LevelSmoothingUsesA90MsTimeConstantAndCapsAStalledFrameAt100Ms) {
    const CaptureLevels loud = meterAt(20'000, 40);
    const double target = loud.levelAgo(0);
    ASSERT_GT(target, 0.5);
    struct Case {
        qint64 dt;
        double k;
    };
    for (const Case& c : {Case{16, 1 - std::exp(-16.0 / 90)}, Case{100, 1 - std::exp(-100.0 / 90)},
                          Case{5000, 1 - std::exp(-100.0 / 90)}, Case{0, 0}}) {
        SCOPED_TRACE(c.dt);
        OrbLevels smoothed;
        smoothed.step(1000, loud);  // the first frame after a long wait: capped too
        const double before = smoothed.level();
        EXPECT_NEAR(before, target * (1 - std::exp(-100.0 / 90)), 1e-12);
        smoothed.step(1000 + c.dt, loud);
        EXPECT_NEAR(smoothed.level(), before + (target - before) * c.k, 1e-12);
    }
}

TEST(BreathingOrbTest, ALoudMomentReachesTheRingsAbout220440And660MsLater) {
    CaptureLevels levels;
    for (int i = 0; i < 40; ++i) levels.add(0);
    OrbLevels smoothed;
    qint64 now = 0;
    const auto frames = [&](int ms) {
        for (int t = 0; t < ms; t += CaptureLevels::frameMs) {
            now += CaptureLevels::frameMs;
            levels.add(20'000);
            smoothed.step(now, levels);
        }
    };
    frames(160);
    EXPECT_GT(smoothed.level(), 0.5);
    EXPECT_EQ(smoothed.delayed()[0], 0.0);
    frames(320);  // 480 ms in
    EXPECT_GT(smoothed.delayed()[0], 0.5);
    EXPECT_GT(smoothed.delayed()[1], 0.0);
    EXPECT_EQ(smoothed.delayed()[2], 0.0);
    frames(480);  // 960 ms in
    EXPECT_GT(smoothed.delayed()[2], 0.5);
}

TEST(BreathingOrbTest, ActivityBlendsOver700MsAndTurnsRoundMidway) {
    ManualClock clock;
    const CaptureLevels silent;
    BreathingOrb orb(111, silent, false, ViewTime{&clock, &clock});
    orb.show();
    EXPECT_EQ(orb.inputs().mix, 0.0);
    EXPECT_DOUBLE_EQ(orb.squareSide(), 197.71875);
    // The loudest outer ring, at (55.5 + 66 x 111 / 128) x 1.09 plus half its stroke, fits.
    EXPECT_GE(orb.width() / 2.0, (55.5 + 66 * 111.0 / 128) * 1.09 + 0.85);
    orb.setActive(true);
    clock.advance(350);
    EXPECT_NEAR(orb.inputs().mix, 0.5, 1e-3) << "ease-in-out is symmetric";
    orb.setActive(false);  // back from halfway: 350 ms to idle
    clock.advance(349);
    EXPECT_GT(orb.inputs().mix, 0.0);
    clock.advance(1);
    EXPECT_EQ(orb.inputs().mix, 0.0);
}

TEST(BreathingOrbTest, OneBreathTakesFourSecondsAndFramesRunOnlyWhileShown) {
    ManualClock clock;
    const CaptureLevels silent;
    BreathingOrb orb(111, silent, false, ViewTime{&clock, &clock});
    EXPECT_EQ(clock.activeTimerCount(), 0);
    orb.show();
    EXPECT_EQ(clock.activeTimerCount(), 1);
    struct Case {
        qint64 at;
        double wave;
    };
    qint64 now = 0;
    for (const Case& c : {Case{0, 0}, Case{1000, 0.5}, Case{2000, 1}, Case{3000, 0.5}, Case{4000, 0}}) {
        clock.advance(c.at - now);
        now = c.at;
        EXPECT_NEAR(orb.inputs().wave, c.wave, 1e-3) << c.at;
    }
    orb.hide();
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

}  // namespace
}  // namespace vellis
