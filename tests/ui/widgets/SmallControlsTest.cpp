/*
 * Tests a set of small controls, each on its own, together with the plain functions that compute
 * their sizes and strengths. The widget tests build a control, show it where input or layout
 * matters, send it clicks or scroll values and read back its state or what its callbacks recorded.
 * The function tests run through tables of inputs and expected results, chosen around the limits
 * where a value is clamped or capped.
 */
#include "ui/theme/Theme.h"
#include "ui/widgets/BottomBars.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/PageStates.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/TopScrollFade.h"
#include "ui/widgets/VellisSearchField.h"
#include "ui/widgets/VellisSegmented.h"

#include "TestSupport.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// A shown two-segment control that records what its taps report.
struct SegmentedProbe {
    explicit SegmentedProbe(bool enabled) : control(options(enabled)) {
        control.resize(control.sizeHint());
        control.show();
    }
    VellisSegmented::Options options(bool enabled) {
        // The callbacks capture this, so a probe has to stay where it was built; a copy's control
        // would still report to the original.
        return {{"Prose", "Outline"},      {}, false, 0, [this](int i) { changed << i; }, enabled,
                [this] { ++disabledTaps; }};
    }

    // Declared before the control so that they exist before it is built and outlive it, as its
    // callbacks write to them.
    QList<int> changed;
    int disabledTaps = 0;
    VellisSegmented control;
};

// Clicks where a person would: on whatever widget lies under the segment's centre.
void tapSegment(VellisSegmented& control, int index) {
    // The point is found in the control's coordinates and then mapped into the child's, because
    // mouseClick expects a position relative to the widget it is given. A failed ASSERT leaves
    // this helper only, and the calling test goes on.
    const QPoint point = control.segmentRects()[index].center().toPoint();
    QWidget* target = control.childAt(point);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&control, point));
}

// A centred block with a maximum width, in a wider column, gets the height of all its lines.
TEST(PlainTextBlock, ANarrowCentredBlockInAWideColumnShowsEveryLine) {
    QWidget column;
    column.resize(900, 600);
    auto* layout = new QVBoxLayout(&column);
    auto* block = new PlainTextBlock(QString("word ").repeated(40), Theme::of(&column).type.body,
                                     Theme::of(&column).colors.muted, &column);
    // Forces wrapping: forty words cannot fit on two lines of 200, which is what the last check of
    // the test relies on.
    block->setMaximumWidth(200);
    layout->addWidget(block, 0, Qt::AlignHCenter);
    // The stretch takes up the spare height, so the block's height comes from its own text and not
    // from the column.
    layout->addStretch(1);
    column.show();
    testing::processEvents();
    EXPECT_LE(block->width(), 200);
    EXPECT_GE(block->height(), block->heightForWidth(block->width()));
    EXPECT_GT(block->height(), 2 * Theme::of(&column).type.body.lineSpacing(1.0));
}

// The control does not select by itself. A tap reports the index, and the selection stays at 0
// until the owner answers with setSelected().
TEST(VellisSegmented, EnabledTapReportsTheIndexWithoutChangingTheSelection) {
    SegmentedProbe probe(true);
    tapSegment(probe.control, 1);
    EXPECT_EQ(probe.changed, QList<int>{1});
    EXPECT_EQ(probe.disabledTaps, 0);
    EXPECT_EQ(probe.control.selected(), 0);
    probe.control.setSelected(1);
    EXPECT_EQ(probe.control.selected(), 1);
}

TEST(VellisSegmented, DisabledTapGoesOnlyToTheDisabledHandler) {
    SegmentedProbe probe(false);
    tapSegment(probe.control, 1);
    EXPECT_TRUE(probe.changed.isEmpty());
    EXPECT_EQ(probe.disabledTaps, 1);
}

TEST(VellisSearchField, ATapAnywhereOpensSearch) {
    int taps = 0;
    VellisSearchField field("Search notes", [&] { ++taps; });
    field.resize(300, 44);
    field.show();
    // Both clicks land close to opposite corners of the 300 by 44 field, so the whole surface has
    // to react, not just the text.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(290, 40));
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 2);
}

// 14 / 28 gives 0.5. Offsets past 28 stay at 1, and a negative offset counts as 0.
TEST(TopScrollFade, StrengthIsTheVerticalOffsetOver28Clamped) {
    for (auto [offset, strength] :
         {std::pair{0.0, 0.0}, {14.0, 0.5}, {28.0, 1.0}, {300.0, 1.0}, {-5.0, 0.0}}) {
        SCOPED_TRACE(offset);
        EXPECT_DOUBLE_EQ(topScrollFadeStrength(offset), strength);
    }
}

TEST(TopScrollFade, FollowsVerticalScrollingOnly) {
    auto* list = new QListWidget();
    for (int i = 0; i < 200; ++i)
        list->addItem(QString("A long row of text number %1 that is wider than the view").arg(i));
    // Scrolling per pixel makes a scroll bar value a pixel offset. Per item, a value of 14 would
    // mean fourteen rows, and the strengths below would not follow from it.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    TopScrollFade fade(Qt::white, list);
    fade.resize(120, 200);
    fade.show();
    // The list has to be laid out before it is scrolled: until then its scroll bars have no range
    // and would clamp the values set below to 0.
    testing::processEvents();
    // Moved while the vertical offset is still 0, so any strength seen here could come only from
    // the sideways scroll.
    list->horizontalScrollBar()->setValue(40);
    EXPECT_DOUBLE_EQ(fade.strength(), 0.0);
    list->verticalScrollBar()->setValue(14);
    EXPECT_DOUBLE_EQ(fade.strength(), 0.5);
    list->verticalScrollBar()->setValue(100);
    EXPECT_DOUBLE_EQ(fade.strength(), 1.0);
}

// 1280 * 800 / 16 is 64,000 and is capped at 60,000, while 400 * 400 / 16 gives 10,000 uncapped.
// An area under 16, such as 3 by 5, rounds down to 0, and a zero or negative side gives 0 as well.
TEST(GrainOverlay, CountIsAreaOver16CappedAndThePatternRepeats) {
    struct Case {
        int width, height, count;
    } cases[] = {{1280, 800, 60'000}, {400, 400, 10'000}, {0, 500, 0}, {500, -1, 0}, {3, 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::pair{c.width, c.height}));
        EXPECT_EQ(grainCount(c.width, c.height), c.count);
    }
    const auto first = grainPoints(400, 400);
    // The same size must give the same points in the same order, so a repaint does not make the
    // grain shift.
    EXPECT_EQ(first, grainPoints(400, 400));
    for (const QPointF& p : first) ASSERT_TRUE(QRectF(0, 0, 400, 400).contains(p));
}

// The error view puts a fixed first line before the message and takes either a string or an
// exception, whose what() text it shows. Tags in the message come back unchanged, while the empty
// view adds nothing to its text.
TEST(PageStates, ErrorAndEmptyViewsShowTheirTextAsPlainText) {
    ErrorView error(QStringLiteral("<b>disk full</b>"));
    EXPECT_EQ(error.text(), "Something went wrong.\n<b>disk full</b>");
    ErrorView fromException(std::runtime_error("database is locked"));
    EXPECT_EQ(fromException.text(), "Something went wrong.\ndatabase is locked");
    EmptyView empty(QStringLiteral("Trash is empty."));
    EXPECT_EQ(empty.text(), "Trash is empty.");
}

// The capture bar counts only when the caller includes it: with both bars up the inset is 2 * 64 =
// 128, but 64 when capture is left out.
TEST(BottomBarsInset, AddsSixtyFourPerFloatingBar) {
    struct Case {
        bool player, capture, includeCapture;
        int inset;
    } cases[] = {
        {false, false, true, 0}, {true, false, true, 64}, {false, true, true, 64},
        {true, true, true, 128}, {true, true, false, 64}, {false, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::tuple{c.player, c.capture, c.includeCapture}));
        EXPECT_EQ(bottomBarsInset(c.player, c.capture, c.includeCapture), c.inset);
    }
    // Of the four combinations checked, the bar shows only for the one with the first two flags
    // off and the third on; changing any one of them hides it.
    EXPECT_TRUE(captureMiniBarVisible(false, false, true));
    EXPECT_FALSE(captureMiniBarVisible(true, false, true));
    EXPECT_FALSE(captureMiniBarVisible(false, true, true));
    EXPECT_FALSE(captureMiniBarVisible(false, false, false));
}

}  // namespace
}  // namespace vellis
