/*
 * Covers manual ordering from the arithmetic of a drag to the steps that save or replace a working
 * order, and the menus that choose a sort. Drag positions are translated from shown rows to the
 * working ids, which a ManualEditController holds between begin() and end(). Confirming passes
 * those ids to a writer, then sets the sort and ends the edit, while reseeding just replaces them.
 * The writers and loaders here are small coroutines, so order and failure can be observed without
 * a repository.
 */
#include "features/notes/manual/ListSortMenus.h"
#include "features/notes/manual/ManualOrder.h"
#include "features/notes/manual/ManualOrderSteps.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/SheetMenu.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <stdexcept>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;
using testing::suspendFor;

// The positions from and to index the shown rows, and to is the dragged row's place once the move
// is done. The ids and the expected list are the working order, which may hold ids with no row.
struct DragCase {
    QStringList ids;
    QStringList shown;
    int from;
    int to;
    QStringList expected;
};

// A drag among the shown rows lands the dragged id in the same place of the working order,
// whatever ids are gone from the list.
TEST(ManualOrderTest, DragsAmongShownRowsMoveTheRightIdOfTheWorkingOrder) {
    const std::vector<DragCase> cases = {
        {{"a", "gone", "b", "c"}, {"a", "b", "c"}, 2, 0, {"c", "a", "gone", "b"}},
        {{"a", "gone", "b", "c"}, {"a", "b", "c"}, 0, 2, {"gone", "b", "c", "a"}},
        {{"a", "gone", "b", "c"}, {"a", "b", "c"}, 0, 1, {"gone", "b", "a", "c"}},
        {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}, 1, 3, {"a", "c", "d", "b"}},
        {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}, 3, 1, {"a", "d", "b", "c"}},
        {{"x", "a", "y", "b"}, {"a", "b"}, 1, 0, {"x", "b", "a", "y"}},
    };
    // In the first case "c" is dragged from shown row 2 to row 0. It stands at index 3 of the ids
    // because of "gone", and it lands at index 0, where "a" was. In the last case "b" lands at
    // index 1, in the place of "a", so the hidden "x" stays in front.
    for (const DragCase& drag : cases) {
        ManualEditController edit;
        edit.begin(drag.ids, QString("level"));
        const auto move = manualorder::idsMove(drag.ids, drag.shown, drag.from, drag.to);
        ASSERT_TRUE(move) << drag.ids.join(",").toStdString();
        edit.reorder(move->first, move->second);
        EXPECT_EQ(edit.state().ids, drag.expected)
            << drag.ids.join(",").toStdString() << " " << drag.from << "->" << drag.to;
    }
    // There is no move when the row stays in place, nor when the target is past the last shown
    // row: two rows end at index 1, so 2 is refused.
    EXPECT_FALSE(manualorder::idsMove({"a", "b"}, {"a", "b"}, 1, 1));
    EXPECT_FALSE(manualorder::idsMove({"a", "b"}, {"a", "b"}, 0, 2));
}

// A drop slot is a gap between rows, counted while the dragged row is still in the list. Row 0
// dropped at slot 3 ends at 2, because taking it out shifts the later rows up by one. A drop above
// the row, such as 2 to 0, needs no correction.
TEST(ManualOrderTest, DropSlotsCountBeforeTheDraggedRowIsTakenOut) {
    EXPECT_EQ(manualorder::indexAfterMove(0, 3), 2);
    EXPECT_EQ(manualorder::indexAfterMove(2, 0), 0);
    EXPECT_EQ(manualorder::indexAfterMove(1, 1), 1);
}

// The scale grows in a straight line with the progress, so halfway gives 1 + 0.03 / 2 = 1.015.
// Progress beyond 1 is held at 1.03.
TEST(ManualOrderTest, TheLiftedRowGrowsToThreePercentMore) {
    EXPECT_DOUBLE_EQ(manualorder::liftScale(0), 1.0);
    EXPECT_DOUBLE_EQ(manualorder::liftScale(1), 1.03);
    EXPECT_NEAR(manualorder::liftScale(0.5), 1.015, 1e-9);
    EXPECT_DOUBLE_EQ(manualorder::liftScale(2), 1.03);
}

class ManualStepsTest : public ::testing::Test {
protected:
    // Declared first because the preferences file is placed inside it, and destroyed last, after
    // the store that uses it.
    QTemporaryDir folder;
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(folder.filePath("preferences.ini"));
    std::shared_ptr<ManualEditController> edit = std::make_shared<ManualEditController>();
    std::shared_ptr<SortController> sort = std::make_shared<NoteSortController>(preferences);
};

// Done writes first, after a real wait, then sets manual ascending, then ends the edit.
TEST_F(ManualStepsTest, DoneWritesTheWorkingOrderThenSetsTheSortThenEnds) {
    edit->begin({"b", "a"}, QString("nb/null"));
    QStringList written;
    bool endedBeforeWrite = false;
    runTask(confirmManualOrder(edit, sort, [&](QStringList ids) -> QCoro::Task<> {
        co_await suspendFor(5);
        // Read after the suspension, so an edit that ended without waiting for the writer would be
        // noticed.
        endedBeforeWrite = !edit->state().active;
        written = ids;
    }));
    EXPECT_FALSE(endedBeforeWrite);
    // Also proves that the writer ran, since the list starts empty and endedBeforeWrite starts
    // false.
    EXPECT_EQ(written, (QStringList{"b", "a"}));
    EXPECT_EQ(sort->state(), (NoteSortOrder{NoteSort::manual, true}));
    EXPECT_FALSE(edit->state().active);
}

TEST_F(ManualStepsTest, AFailedWriteKeepsTheEditAndTheSort) {
    edit->begin({"b", "a"}, std::nullopt);
    const NoteSortOrder before = sort->state();
    // The writer's exception passes through the confirming task and out of runTask. It is thrown
    // after a suspension, so it comes from a resumed coroutine and not from the first call.
    EXPECT_THROW(runTask(confirmManualOrder(edit, sort,
                                            [](QStringList) -> QCoro::Task<> {
                                                co_await suspendFor(5);
                                                throw std::runtime_error("disk full");
                                            })),
                 std::runtime_error);
    EXPECT_TRUE(edit->state().active);
    // The working order survives the failure, so the same edit can be confirmed again.
    EXPECT_EQ(edit->state().ids, (QStringList{"b", "a"}));
    EXPECT_EQ(sort->state(), before);
}

TEST_F(ManualStepsTest, APresetReseedsWithoutWritingOrSorting) {
    edit->begin({"a", "b", "c"}, std::nullopt);
    const NoteSortOrder before = sort->state();
    runTask(reseedManualOrder(edit, []() -> QCoro::Task<QStringList> {
        co_await suspendFor(5);
        co_return QStringList{"c", "a", "b"};
    }));
    EXPECT_EQ(edit->state().ids, (QStringList{"c", "a", "b"}));
    EXPECT_EQ(sort->state(), before);
    // With the edit ended, a loaded order must not start it again.
    edit->end();
    runTask(reseedManualOrder(edit, []() -> QCoro::Task<QStringList> { co_return QStringList{"x"}; }));
    EXPECT_FALSE(edit->state().active);
}

// The index marked is the item shown as selected, and trailing is the icon expected on that item;
// the others must have none.
struct MenuCase {
    NoteSortOrder current;
    bool editable;
    int marked;
    std::optional<QString> trailing;
};

TEST(ListSortMenuTest, MarksTheCurrentSortWithItsDirectionOrThePen) {
    const std::vector<MenuCase> cases = {
        {{NoteSort::dateCreated, false}, true, 0, VellisIcons::arrowDown()},
        {{NoteSort::title, true}, true, 2, VellisIcons::arrowUp()},
        {{NoteSort::manual, true}, true, 3, VellisIcons::pen()},
        {{NoteSort::manual, true}, false, 3, std::nullopt},
    };
    // The last two cases differ in editable alone: manual order stays marked in both, but the pen
    // appears just where the list can be edited.
    for (const MenuCase& menu : cases) {
        const QList<SheetMenuItem> items = listSortMenuItems(menu.current, menu.editable, [](NoteSort) {});
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items[0].label, "Date created");
        EXPECT_EQ(items[3].label, "Manual order");
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(items[i].selected, i == menu.marked);
            EXPECT_EQ(items[i].trailingIcon, i == menu.marked ? menu.trailing : std::nullopt) << i;
        }
    }
    // The presets leave out manual order, which makes three items. A tap reports a complete order
    // with its direction: descending for the date modified, ascending for the title.
    std::optional<NoteSortOrder> picked;
    const QList<SheetMenuItem> presets = presetMenuItems([&](NoteSortOrder order) { picked = order; });
    ASSERT_EQ(presets.size(), 3);
    presets[1].onTap();
    EXPECT_EQ(picked, (NoteSortOrder{NoteSort::dateModified, false}));
    presets[2].onTap();
    EXPECT_EQ(picked, (NoteSortOrder{NoteSort::title, true}));
}

}  // namespace
}  // namespace vellis
