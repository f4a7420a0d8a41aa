#include "features/capture/view/FlowingTranscript.h"

#include "ManualClock.h"
#include "TestSupport.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::ManualClock;

// Counts the paints a widget receives.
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

// A shown transcript on a manual clock; frames are stepped by hand.
struct TranscriptProbe {
    explicit TranscriptProbe(const QString& text, bool animate = false, int paceMs = 5000)
        : view(text, VellisType::standard().body, Qt::black, animate, paceMs, ViewTime{&clock, &clock}) {
        view.resize(400, 300);
        view.show();
        testing::processEvents();
    }
    // Moves time on one display frame at a time, letting each requested paint happen.
    void run(qint64 ms) {
        for (qint64 done = 0; done < ms; done += FrameTicker::frameMs) {
            clock.advance(FrameTicker::frameMs);
            testing::processEvents(1);
        }
    }

    ManualClock clock;
    FlowingTranscript view;
};

TEST(FlowingTranscriptTest, RepaintsAtMostEvery33MsWhileFadingAndTakesNoFramesOnceSettled) {
    TranscriptProbe probe(QStringLiteral("Hello"));
    EXPECT_FALSE(probe.view.isRevealing()) << "the first text is shown at once";
    EXPECT_EQ(probe.clock.activeTimerCount(), 0);

    probe.view.setText(QStringLiteral("Hello there, world"), false, 5000);  // 13 characters, 28 ms apart
    EXPECT_TRUE(probe.view.isRevealing());
    PaintCounter counter(&probe.view);
    probe.run(330);
    // 330 ms of 16 ms frames give 20 ticks; a paint is asked for only once 33 ms have passed.
    EXPECT_GE(counter.paints, 8);
    EXPECT_LE(counter.paints, 10);

    // The last character starts at 12 x 28 = 336 ms and is full 450 ms later.
    probe.run(500);
    EXPECT_FALSE(probe.view.isRevealing());
    EXPECT_EQ(probe.clock.activeTimerCount(), 0) << "a settled text keeps no frame timer";
    EXPECT_TRUE(probe.view.currentFrame().complete);
    const int settledPaints = counter.paints;
    probe.run(500);
    EXPECT_EQ(counter.paints, settledPaints);
}

TEST(FlowingTranscriptTest, WaitingCharactersAreInvisibleButKeepTheirPlace) {
    const QString first = QStringLiteral("The quick brown fox");
    TranscriptProbe probe(first);
    probe.view.setText(first + QStringLiteral(" jumps over"), false, 5000);
    const QImage waiting = probe.view.grab().toImage();
    probe.run(900);
    const QImage settled = probe.view.grab().toImage();
    ASSERT_FALSE(probe.view.isRevealing());

    // The first words are drawn the same before and after: nothing moved.
    TranscriptProbe alone(first);
    const QImage firstOnly = alone.view.grab().toImage();
    EXPECT_EQ(waiting, firstOnly) << "the waiting words draw nothing";
    EXPECT_NE(settled, firstOnly);
    // The new words appear to the right of the old ones on the same line: the old pixels stay.
    const int oldWidth = int(QFontMetricsF(VellisType::standard().body.font()).horizontalAdvance(first));
    EXPECT_EQ(settled.copy(0, 0, oldWidth - 2, settled.height()),
              firstOnly.copy(0, 0, oldWidth - 2, firstOnly.height()));
}

TEST(FlowingTranscriptTest, AnimatedTextOver12000CharactersIsShownAtOnce) {
    for (const int length : {12'000, 12'001}) {
        SCOPED_TRACE(length);
        TranscriptProbe probe(QString(length, QLatin1Char('w')), true);
        EXPECT_EQ(probe.view.isRevealing(), length <= FlowingTranscript::maxAnimatedChars);
        EXPECT_EQ(probe.view.currentFrame().complete, length > FlowingTranscript::maxAnimatedChars);
    }
}

TEST(FlowingTranscriptTest, ACorrectionStopsTheRevealAndShowsTheNewText) {
    TranscriptProbe probe(QStringLiteral("Hello"), true);
    probe.run(40);
    ASSERT_TRUE(probe.view.isRevealing());
    probe.view.setText(QStringLiteral("Yellow"), true, 5000);
    EXPECT_FALSE(probe.view.isRevealing());
    EXPECT_EQ(probe.clock.activeTimerCount(), 0);
    EXPECT_TRUE(probe.view.currentFrame().complete);
    EXPECT_EQ(probe.view.text(), "Yellow");
}

}  // namespace
}  // namespace vellis
