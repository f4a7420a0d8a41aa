#include "features/capture/view/RevealSchedule.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using Effect = RevealSchedule::Effect;
using Span = RevealSchedule::Span;

QString letters(int count, QChar letter = QLatin1Char('a')) {
    return QString(count, letter);
}

// The reveal times of the characters from `from` on.
QList<qint64> timesFrom(const RevealSchedule& schedule, int from) {
    return schedule.revealAt().mid(from);
}

TEST(RevealScheduleTest, UnpacedGrowthOfUpTo48CharactersIsRevealed28MsApartAndMoreIsShownAtOnce) {
    struct Case {
        int added;
        Effect effect;
        bool revealed;
    };
    for (const Case& c :
         {Case{1, Effect::run, true}, Case{48, Effect::run, true}, Case{49, Effect::stop, false}}) {
        SCOPED_TRACE(c.added);
        RevealSchedule schedule;
        const QString start = QStringLiteral("Hello ");
        EXPECT_EQ(schedule.start(start, false, 5000, 0), Effect::none);
        EXPECT_EQ(schedule.update(start + letters(c.added), false, 5000, 1000), c.effect);
        const QList<qint64> times = timesFrom(schedule, int(start.size()));
        ASSERT_EQ(times.size(), c.added);
        for (int i = 0; i < c.added; ++i)
            EXPECT_EQ(times[i], c.revealed ? 1000 + 28 * i : RevealSchedule::settled);
        // The first text never fades.
        EXPECT_EQ(schedule.revealAt().first(), RevealSchedule::settled);
    }
}

TEST(RevealScheduleTest, PacedStepIsPaceOverNewCharactersBetween1And28Ms) {
    struct Case {
        int paceMs;
        int added;
        QList<qint64> firstTimes;  // from now = 100
    };
    const Case cases[] = {
        {5000, 100, {100, 128, 156}},  // 50 ms a character, capped at 28
        {1000, 100, {100, 110, 120}},  // 10 ms a character
        {50, 100, {100, 101, 102}},    // 0.5 ms a character, raised to 1
        {1000, 300, {100, 103, 107}},  // 3.33 ms, rounded per character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.paceMs << " over " << c.added);
        RevealSchedule schedule;
        schedule.start({}, true, c.paceMs, 0);
        EXPECT_EQ(schedule.update(letters(c.added), true, c.paceMs, 100), Effect::run);
        EXPECT_EQ(schedule.revealAt().mid(0, 3), c.firstTimes);
    }
    // 100 characters at the capped step: the last starts at 2.772 s, so the whole reveal ends
    // after about 2.8 s plus the fade rather than after 5 s.
    RevealSchedule schedule;
    schedule.start(letters(100), true, 5000, 0);
    EXPECT_EQ(schedule.revealAt().last(), 99 * 28);
    EXPECT_FALSE(schedule.frame(99 * 28 + RevealSchedule::fadeMs - 1).complete);
    EXPECT_TRUE(schedule.frame(99 * 28 + RevealSchedule::fadeMs).complete);
}

TEST(RevealScheduleTest, GrowthWhileCharactersWaitRespreadsTheWaitingAndNewOnesFromNow) {
    RevealSchedule schedule;
    schedule.start(letters(10), true, 1000, 0);  // 28 ms apart: 0, 28, ..., 252
    schedule.update(letters(20), true, 1000, 100);
    const QList<qint64>& times = schedule.revealAt();
    // Characters 0..3 had begun (0, 28, 56, 84 ≤ 100) and keep their times.
    EXPECT_EQ(times.mid(0, 4), (QList<qint64>{0, 28, 56, 84}));
    // From the first waiting one (index 4, due at 112) the 16 left share 1000 ms: capped at 28.
    for (int k = 4; k < 20; ++k) EXPECT_EQ(times[k], 100 + (k - 4) * 28) << k;
}

TEST(RevealScheduleTest, ACorrectionOrShorterTextIsShownAtOnce) {
    for (const QString& next : {QStringLiteral("Hello wurld"), QStringLiteral("Hello"), QString()}) {
        SCOPED_TRACE(next.toStdString());
        RevealSchedule schedule;
        schedule.start(QStringLiteral("Hello world"), true, 5000, 0);
        EXPECT_EQ(schedule.update(next, true, 5000, 10), Effect::stop);
        EXPECT_EQ(schedule.shown(), next);
        EXPECT_TRUE(schedule.frame(10).complete);
        EXPECT_EQ(schedule.revealAt(), QList<qint64>(next.size(), RevealSchedule::settled));
    }
    RevealSchedule same;
    same.start(QStringLiteral("Hello"), true, 5000, 0);
    EXPECT_EQ(same.update(QStringLiteral("Hello"), true, 5000, 10), Effect::none);
}

TEST(RevealScheduleTest, FrameDrawsTheShownPrefixFadingCharactersAndWaitingTail) {
    RevealSchedule schedule;
    schedule.start(QStringLiteral("ab"), false, 0, 0);
    schedule.update(QStringLiteral("abcdef"), false, 0, 1000);  // c..f at 1000, 1028, 1056, 1084
    // At 1228: c fading for 228 ms, d 200, e 172, f 144; nothing waits.
    RevealSchedule::Frame frame = schedule.frame(1228);
    ASSERT_EQ(frame.spans.size(), 5);
    EXPECT_EQ(frame.spans[0], (Span{0, 2, 1.0}));
    EXPECT_EQ(frame.spans[1], (Span{2, 1, 228.0 / 450}));
    EXPECT_EQ(frame.spans[4], (Span{5, 1, 144.0 / 450}));
    EXPECT_FALSE(frame.complete);
    // At 1030: c and d have begun, e and f wait at opacity 0 in one span.
    frame = schedule.frame(1030);
    ASSERT_EQ(frame.spans.size(), 4);
    EXPECT_EQ(frame.spans[1], (Span{2, 1, 30.0 / 450}));
    EXPECT_EQ(frame.spans[2], (Span{3, 1, 2.0 / 450}));
    EXPECT_EQ(frame.spans[3], (Span{4, 2, 0.0}));
    // c is done 450 ms after its start and joins the prefix.
    frame = schedule.frame(1450);
    EXPECT_EQ(frame.spans[0], (Span{0, 3, 1.0}));
    EXPECT_TRUE(schedule.frame(1084 + 450).complete);
}

TEST(RevealScheduleTest, ASurrogatePairFadesAsOneCharacter) {
    const QString face = QString::fromUtf8("\xF0\x9F\x99\x82");  // one code point, two code units
    ASSERT_EQ(face.size(), 2);
    RevealSchedule schedule;
    schedule.start(QStringLiteral("x"), false, 0, 0);
    schedule.update(QStringLiteral("x") + face + QStringLiteral("y"), false, 0, 1000);
    EXPECT_EQ(schedule.revealAt()[1], schedule.revealAt()[2]);
    for (const qint64 now : {1000, 1010, 1030, 1100}) {
        for (const Span& span : schedule.frame(now).spans)
            EXPECT_NE(span.start, 2) << "a span starts inside the pair at " << now;
    }
    // A pair split across two updates (a stream cut between its halves) still shares one time.
    RevealSchedule split;
    split.start(QStringLiteral("x"), true, 1000, 0);
    split.update(QStringLiteral("x") + face.left(1), true, 1000, 500);
    split.update(QStringLiteral("x") + face, true, 1000, 900);
    EXPECT_EQ(split.revealAt()[1], split.revealAt()[2]);
}

}  // namespace
}  // namespace vellis
