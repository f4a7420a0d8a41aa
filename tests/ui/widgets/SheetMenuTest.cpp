/*
 * Checks where the sheet menu and the side flyout are placed, how wide the flyout is, and how both
 * finish. The first tests call the pure placement functions with tables of numbers. The fixture
 * tests open a real menu or flyout over the host window, which puts an overlay up at once and
 * returns a task. A click then closes the overlay, and running the task to its end gives the
 * outcome, so each test must act on the overlay before it runs the task.
 */
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/SheetMenu.h"
#include "ui/widgets/SheetMenuPanel.h"
#include "ui/widgets/SideFlyout.h"

#include "HostWindowTest.h"
#include "TestSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Without a pointer position the target is a line of zero height, 4 below the anchor. An anchor up
// to 320 wide lends its own left edge and width. A wider one is inset by 20 and cut to 320, so
// (30, 10, 500, 60) gives x = 30 + 20 = 50 and y = 10 + 60 + 4 = 74. A pointer position replaces
// all of this with an empty rectangle at that point.
TEST(SheetMenuPlacement, TargetFollowsTheAnchorOrThePointer) {
    struct Case {
        const char* name;
        QRectF anchor;
        std::optional<QPointF> position;
        QRectF expected;
    } cases[] = {
        {"narrow anchor: its own width, 4 below", QRectF(100, 50, 200, 40), std::nullopt,
         QRectF(100, 94, 200, 0)},
        {"exactly 320 wide counts as narrow", QRectF(0, 0, 320, 10), std::nullopt, QRectF(0, 14, 320, 0)},
        {"wide row: 20 in, 320 wide", QRectF(30, 10, 500, 60), std::nullopt, QRectF(50, 74, 320, 0)},
        {"pointer wins over the anchor", QRectF(30, 10, 500, 60), QPointF(640, 400), QRectF(640, 400, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheetMenuTarget(c.anchor, c.position), c.expected);
    }
}

// The room to the right runs from the target's left edge to the window's right edge, and the room
// to the left runs from 0 to the target's right edge. A point at x = 950 has 50 against 950, so
// the menu's right edge goes there: 950 - 200 = 750. A tie, 500 against 500, also goes
// right-aligned. Vertically, 600 + 300 would pass 700, so y drops to 700 - 300 = 400.
TEST(SheetMenuPlacement, OpensTowardsTheRoomierSideAndStaysInsideTheWindow) {
    const QSizeF window(1000, 700);
    const QSizeF menu(200, 300);
    struct Case {
        const char* name;
        QRectF target;
        QPointF expected;
    } cases[] = {
        {"more room right: left edges meet", QRectF(100, 94, 200, 0), QPointF(100, 94)},
        {"more room left: right edges meet", QRectF(700, 94, 200, 0), QPointF(700, 94)},
        {"point near the right edge", QRectF(950, 100, 0, 0), QPointF(750, 100)},
        {"too low: moved up just enough", QRectF(100, 600, 0, 0), QPointF(100, 400)},
        {"equal room goes right-aligned", QRectF(500, 10, 0, 0), QPointF(300, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheetMenuOrigin(c.target, menu, window), c.expected);
    }
}

// The two rules meet at a window of 536, where 536 - 96 is exactly 440. A window of 60 would give
// -36, and the width stops at 0 instead.
TEST(SideFlyoutWidth, IsTheSmallerOf440AndTheWindowLess96) {
    for (auto [window, width] : {std::pair{500, 404}, {535, 439}, {536, 440}, {1400, 440}, {60, 0}}) {
        SCOPED_TRACE(window);
        EXPECT_EQ(sideFlyoutWidth(window), width);
    }
}

class SheetMenuTest : public testing::HostWindowTest {
protected:
    // The base set-up comes first because the button is placed in its window. The button needs its
    // own show(), since a child added to a visible parent stays hidden until then.
    void SetUp() override {
        HostWindowTest::SetUp();
        anchor = new QPushButton("More", &window);
        anchor->setGeometry(40, 40, 200, 32);
        anchor->show();
    }
    // Looked up afresh on each call and null when no overlay is up, so a pointer from an earlier
    // menu is not kept across a close.
    SheetMenuPanel* panel() { return overlay() ? overlay()->findChild<SheetMenuPanel*>() : nullptr; }

    QPushButton* anchor = nullptr;
};

TEST_F(SheetMenuTest, ChoosingAnEntryClosesTheMenuBeforeItsActionRuns) {
    QStringList log;
    // Starts as true so that the test also fails if the action never runs.
    bool menuOpenDuringAction = true;
    QList<SheetMenuItem> items{
        {VellisIcons::pen(), "Rename", [&] { log << "rename"; }},
        {VellisIcons::trash(), "Delete",
         [&] {
             menuOpenDuringAction = overlay() != nullptr;
             log << "delete";
         },
         true},
    };
    auto task = showSheetMenu(anchor, items);
    ASSERT_NE(panel(), nullptr);
    // Below the 200-wide anchor, left edges aligned (the panel widget has room for its shadow).
    const int margin = SheetMenuPanel::shadowMargin();
    // The top edge is the anchor's y of 40, plus its height of 32, plus the gap of 4, which makes
    // 76. The margin is added because the panel's geometry begins at the shadow, not at the
    // visible sheet.
    EXPECT_EQ(panel()->geometry().topLeft() + QPoint(margin, margin), QPoint(40, 76));
    panel()->entries()[1]->click();
    testing::runTask(std::move(task));
    EXPECT_EQ(log, QStringList{"delete"});
    EXPECT_FALSE(menuOpenDuringAction);
}

TEST_F(SheetMenuTest, AMenuAnchoredToARowOfAListOpensWhereItWouldForAWidgetInItsPlace) {
    // A list row is a rectangle of the list, not a widget: the menu must land where it did when
    // each row was a widget of that size in that place.
    auto* list = new QWidget(&window);
    list->setGeometry(100, 60, 600, 400);
    list->show();
    // Serves as the reference: it takes each row's rectangle in turn, so both menus start from the
    // same place in the list.
    auto* rowWidget = new QWidget(list);
    struct Case {
        const char* name;
        QRect row;
    } cases[] = {
        {"a narrow row", QRect(10, 120, 300, 56)},
        {"a row wider than a menu", QRect(0, 200, 600, 72)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SheetMenuItem> items{{VellisIcons::pen(), "Rename", [] {}}};
        rowWidget->setGeometry(c.row);
        auto byWidget = showSheetMenu(rowWidget, items);
        ASSERT_NE(panel(), nullptr);
        // Copied as a value, because the panel it comes from is gone by the time the second menu
        // is measured.
        const QRect expected = panel()->geometry();
        // x = 5 lies left of both menus, whose targets start at 110 and 120 in the window, so this
        // click falls beside the panel and closes the menu.
        QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(5, 590));
        testing::runTask(std::move(byWidget));
        // The first overlay must be gone here, or panel() could find the old menu and the
        // comparison would prove nothing.
        ASSERT_EQ(overlay(), nullptr);

        auto byRect = showSheetMenu(list, c.row, items);
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(panel()->geometry(), expected);
        QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(5, 590));
        testing::runTask(std::move(byRect));
    }
}

TEST_F(SheetMenuTest, TappingBesideTheMenuRunsNothing) {
    int runs = 0;
    // An entry may come without an icon. The pointer position overrides the anchor, so the menu
    // opens at (600, 300), far from the click at (10, 500).
    auto task = showSheetMenu(anchor, {{std::nullopt, "Rename", [&] { ++runs; }}}, QPointF(600, 300));
    ASSERT_NE(panel(), nullptr);
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(10, 500));
    testing::runTask(std::move(task));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(overlay(), nullptr);
}

// There are two ways out. Closing with a value makes the task yield that value, and the close
// button makes it yield nullopt, so a caller can tell a choice from a dismissal.
TEST_F(SheetMenuTest, SideFlyoutResolvesWithTheValueItClosesWith) {
    QWidget* body = nullptr;
    auto withValue = showSideFlyout(nullptr, [&] { return body = new QWidget(); }, "TRANSCRIPT");
    auto* flyout = overlay()->findChild<SideFlyoutPanel*>("side-flyout-panel");
    ASSERT_NE(flyout, nullptr);
    // Content inside the flyout can find its panel from its own widget, which is how it closes the
    // flyout without being handed a pointer to it.
    EXPECT_EQ(SideFlyoutPanel::of(body), flyout);
    SideFlyoutPanel::of(body)->close(QString("chosen"));
    EXPECT_EQ(testing::runTask(std::move(withValue)), std::optional<QVariant>(QString("chosen")));

    auto closed = showSideFlyout(nullptr, [] { return new QWidget(); }, "CAPTURE STATS");
    overlay()->findChild<QAbstractButton*>("side-flyout-close")->click();
    EXPECT_EQ(testing::runTask(std::move(closed)), std::nullopt);
}

}  // namespace
}  // namespace vellis
