#include "features/shell/LayoutRules.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

struct WidthCase {
    double width;
    bool expanded;
    double listPane;
    double readingPaneLeft;
};

TEST(LayoutRulesTest, LayoutAndPaneMeasuresByWindowWidth) {
    const WidthCase cases[] = {
        {700, false, 320, 0},  {839, false, 320, 0},   {839.5, false, 320, 0},       {840, true, 320, 389},
        {900, true, 320, 389}, {1000, true, 330, 399}, {1212, true, 399.96, 468.96}, {1400, true, 400, 469},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(layout::isExpandedWidth(c.width), c.expanded);
        EXPECT_NEAR(layout::listPaneWidth(c.width), c.listPane, 1e-9);
        EXPECT_NEAR(layout::readingPaneLeftFor(c.width), c.readingPaneLeft, 1e-9);
    }
}

TEST(LayoutRulesTest, ReadingColumnIsFixedWhenNarrowAndCappedWhenWide) {
    EXPECT_NEAR(layout::readingMeasureFor(true, 1000), 880, 1e-9);
    EXPECT_NEAR(layout::readingMeasureFor(true, 1500), 1040, 1e-9);
    EXPECT_NEAR(layout::readingMeasureFor(true, 400), 352, 1e-9);
    for (double width : {300.0, 839.0, 2000.0}) EXPECT_EQ(layout::readingMeasureFor(false, width), 600);
}

}  // namespace
}  // namespace vellis
