/*
 * Clicks on a summary card and checks its expanded state, its points and its height at a width of
 * 480. The state flips at once but the height gets there over time, so tests settle after a tap
 * before they measure.
 */
#include "ui/widgets/note/SummaryCard.h"

#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

struct Shown {
    explicit Shown(const QStringList& points) : card(new SummaryCard(points, &window)) {
        window.resize(500, 400);
        card->setGeometry(0, 0, 480, card->heightForWidth(480));
        window.show();
        testing::processEvents();
    }
    void tapHeader() { QTest::mouseClick(card, Qt::LeftButton, {}, card->headerRect().center()); }
    // Lets the height change run to its end.
    void settle() { QTest::qWait(400); }

    // Must stay before the card, which takes it as parent during initialisation and is deleted by
    // it.
    QWidget window;
    SummaryCard* card;
};

TEST(SummaryCard, StartsExpandedAndTheHeaderTogglesIt) {
    Shown shown({"One point"});
    EXPECT_TRUE(shown.card->isExpanded());
    EXPECT_EQ(shown.card->shownPoints(), QStringList{"One point"});
    const int open = shown.card->heightForWidth(480);

    shown.tapHeader();
    EXPECT_FALSE(shown.card->isExpanded());
    shown.settle();
    const int closed = shown.card->heightForWidth(480);
    EXPECT_LT(closed, open);

    shown.tapHeader();
    EXPECT_TRUE(shown.card->isExpanded());
    shown.settle();
    EXPECT_EQ(shown.card->heightForWidth(480), open);
}

TEST(SummaryCard, ATapOnTheBodyDoesNotToggle) {
    Shown shown({"One point", "Two"});
    // 20 pixels above the bottom edge is among the points, well away from the header.
    QTest::mouseClick(shown.card, Qt::LeftButton, {}, QPoint(40, shown.card->height() - 20));
    EXPECT_TRUE(shown.card->isExpanded());
}

TEST(SummaryCard, NewPointsKeepTheState) {
    Shown shown({"One point"});
    shown.tapHeader();
    shown.settle();
    const int closed = shown.card->heightForWidth(480);
    shown.card->setPoints({"First", "Second", "Third"});
    EXPECT_FALSE(shown.card->isExpanded());
    // No settling is needed here: a closed card hides its points, so their number does not affect
    // its height.
    EXPECT_EQ(shown.card->heightForWidth(480), closed);
    EXPECT_EQ(shown.card->shownPoints(), (QStringList{"First", "Second", "Third"}));

    shown.tapHeader();
    shown.settle();
    // The new points count once the card is open again.
    EXPECT_GT(shown.card->heightForWidth(480), closed);
}

}  // namespace
}  // namespace vellis
