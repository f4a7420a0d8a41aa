/*
 * Drives the shelf's list view with mouse, key and menu events over small item models, and checks
 * the signals it sends, the row the keyboard stands on and the pixels it paints. The view reports
 * moves, taps and deletions but leaves the model as it is, so a test can repeat gestures over
 * unchanged rows. Positions come from the view's own rectangles, which need a finished layout
 * first. Further tests cover the room below the rows, the hint over an empty list, and the row
 * model that keeps rows by key when new ones are set.
 */
#include "features/notes/shelf/ShelfHint.h"
#include "features/notes/shelf/ShelfListModel.h"
#include "features/notes/shelf/ShelfListView.h"
#include "features/notes/shelf/ShelfRoles.h"
#include "ui/theme/VellisIcons.h"

#include "TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// How a row behaves comes from its item flags. A draggable row is enabled and selectable like a
// tappable one, and the drag flag alone turns taps and key actions off for it.
enum class Kind { tappable, draggable, inert };

// An entry row as any model could give it: roles for what it shows, flags for how it behaves.
QStandardItem* entryItem(const QString& key, Kind kind) {
    auto* item = new QStandardItem(key);
    item->setData(key, KeyRole);
    item->setData(int(ShelfRowKind::entry), RowKindRole);
    item->setData(VellisIcons::book(), IconRole);
    item->setData("1", TrailingTextRole);
    switch (kind) {
        case Kind::tappable:
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            break;
        case Kind::draggable:
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            break;
        case Kind::inert:
            // Without any flags the row cannot become current, which is what lets the arrow keys
            // pass over it.
            item->setFlags(Qt::NoItemFlags);
            break;
    }
    return item;
}

void fill(QStandardItemModel& model, const QList<std::pair<QString, Kind>>& rows) {
    // Clearing drops the view's current row and its layout, so a test that fills again calls
    // doItemsLayout() before it asks for rectangles.
    model.clear();
    // The model takes ownership of each item.
    for (const auto& [key, kind] : rows) model.appendRow(entryItem(key, kind));
}

// A shown list over a plain item model, driven with real mouse and key events.
class ShelfListViewTest : public ::testing::Test {
protected:
    ShelfListViewTest() {
        // "All Notes" and four reorderable rows.
        fill(model, {{"all", Kind::tappable},
                     {"a", Kind::draggable},
                     {"b", Kind::draggable},
                     {"c", Kind::draggable},
                     {"d", Kind::draggable}});
        view.setModel(&model);
        view.resize(360, 600);
        view.show();
        // Qt puts off laying out items; forcing it here makes the row and handle rectangles valid
        // before the first event.
        view.doItemsLayout();
        testing::processEvents();
    }
    QPoint handleOf(int row) { return view.handleRectOf(row).center(); }
    QPoint middleOf(int row) { return view.rowRect(model.index(row, 0)).center(); }
    // The row is a model row and the target a point in the viewport. The model is not changed by
    // the drop, so later drags still count from the original order.
    void drag(int row, QPoint to) {
        QWidget* port = view.viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, handleOf(row));
        // The press alone starts the drag, with no distance to cover first.
        EXPECT_TRUE(view.isDragging());
        // Built by hand to say that the left button is held during the move: no button changes,
        // but the button state contains the left one.
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
        // The drag ends with the release, even though the row may still be settling into place.
        EXPECT_FALSE(view.isDragging());
    }
    // Focus arrives as from the Tab key.
    void focus() {
        // A widget has focus only in the active window, so the view is made active first.
        QApplication::setActiveWindow(&view);
        // Focus is given up first, so a view that already had it still gets a fresh focus event
        // with the Tab reason.
        view.clearFocus();
        view.setFocus(Qt::TabFocusReason);
        testing::processEvents();
        ASSERT_TRUE(view.hasFocus());
    }
    // Sends a key to the list; true when the list took it.
    bool press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // Sent directly instead of through QTest, so the event can be asked afterwards whether it
        // was accepted.
        QCoreApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    QString currentKey() const { return view.currentIndex().data(KeyRole).toString(); }

    QStandardItemModel model;
    ShelfListView view;
};

TEST_F(ShelfListViewTest, APressOnTheHandleLiftsAtOnceAndTheDropReportsTheNewIndex) {
    QSignalSpy moved(&view, &ShelfListView::moved);
    drag(4, middleOf(1) - QPoint(0, 10));  // d above a
    drag(1, middleOf(4) + QPoint(0, 10));  // a below d: the last place
    ASSERT_EQ(moved.size(), 2);
    // The indexes count reorderable rows only: d is model row 4 but index 3, because "all" in
    // front is not counted.
    EXPECT_EQ(moved[0], (QVariantList{3, 0}));
    // The target is the place after the move: a goes from 0 to 3, the last of four, not to 4.
    EXPECT_EQ(moved[1], (QVariantList{0, 3}));
}

TEST_F(ShelfListViewTest, TheDroppedRowSettlesAndIsPaintedAgainByTheList) {
    drag(4, middleOf(1) - QPoint(0, 10));
    EXPECT_TRUE(view.isLanding());
    // Grabbing while the row is still on its way makes the view paint the settling state.
    const QImage settling = view.grab().toImage();
    EXPECT_FALSE(settling.isNull());
    // Settling runs in real time, hence the wait of up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLanding(); }, 2000));
}

TEST_F(ShelfListViewTest, ADropInPlaceReportsNothingAndRowsWithHandlesDoNotTap) {
    QSignalSpy moved(&view, &ShelfListView::moved);
    QSignalSpy tapped(&view, &ShelfListView::tapped);
    // From the handle to the middle of the same row: a full drag whose index does not change.
    drag(2, middleOf(2));
    EXPECT_TRUE(moved.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(model.index(2, 0)).topLeft() + QPoint(30, 10));
    EXPECT_TRUE(tapped.isEmpty());
    // The row without a handle does tap, which shows that the silence before came from the row and
    // not from a lost click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, middleOf(0));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped[0][0].toInt(), 0);
}

TEST_F(ShelfListViewTest, KeysMoveOverTappableRowsOpenThemAndAskToDeleteThem) {
    // Inert rows (headings, hints) are no stops; a row being reordered is neither opened nor
    // deleted by a key.
    fill(model, {{"heading", Kind::inert},
                 {"a", Kind::tappable},
                 {"gap", Kind::inert},
                 {"b", Kind::tappable},
                 {"c", Kind::draggable},
                 {"tail", Kind::inert}});
    view.doItemsLayout();
    QSignalSpy tapped(&view, &ShelfListView::tapped);
    QSignalSpy deleteRequested(&view, &ShelfListView::deleteRequested);
    // Focus makes the first stop, "a", the current row without showing it. That is why the first
    // Enter is refused and the first Down stays on "a".
    focus();
    // Tap and deletion rows are model rows with inert ones counted: heading 0, a 1, gap 2, b 3, c
    // 4, tail 5. Enter on b therefore reports 3.
    struct Step {
        Qt::Key key;
        bool taken;
        QString current;  // the row the keyboard stands on afterwards
        int tappedRow;    // -1: no tap; likewise for the deletion asked
        int deletedRow;
    } steps[] = {
        {Qt::Key_Return, false, "a", -1, -1},  // nothing shown yet: Enter opens nothing
        {Qt::Key_Down, true, "a", -1, -1},     // the first key shows where the keyboard stands
        {Qt::Key_Down, true, "b", -1, -1},     // over the inert gap
        {Qt::Key_Enter, true, "b", 3, -1},
        {Qt::Key_Delete, true, "b", -1, 3},
        {Qt::Key_Down, true, "c", -1, -1},
        {Qt::Key_Return, false, "c", -1, -1},
        {Qt::Key_Delete, false, "c", -1, -1},
        {Qt::Key_Down, false, "c", -1, -1},  // the end: left to the window, as lists do
        {Qt::Key_Up, true, "b", -1, -1},
        {Qt::Key_Up, true, "a", -1, -1},
        {Qt::Key_Up, false, "a", -1, -1},    // the inert heading is no stop
        {Qt::Key_Left, false, "a", -1, -1},  // the window's previous and next note
        {Qt::Key_Right, false, "a", -1, -1},
        {Qt::Key_Return, true, "a", 1, -1},
    };
    // The steps build on each other: the current row and whether it is shown carry over, so their
    // order matters.
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString() + " to " + step.current.toStdString());
        // Emptied before each key, so that a signal can be put down to this step alone.
        tapped.clear();
        deleteRequested.clear();
        EXPECT_EQ(press(step.key), step.taken);
        EXPECT_EQ(currentKey(), step.current);
        EXPECT_EQ(tapped.isEmpty() ? -1 : tapped[0][0].toInt(), step.tappedRow);
        EXPECT_EQ(deleteRequested.isEmpty() ? -1 : deleteRequested[0][0].toInt(), step.deletedRow);
    }
    EXPECT_TRUE(view.showsKeyboardRow());
}

TEST_F(ShelfListViewTest, FocusAloneDrawsNothingAndTheKeysGoOnFromATappedRow) {
    fill(model, {{"a", Kind::tappable}, {"b", Kind::tappable}, {"c", Kind::tappable}});
    view.doItemsLayout();
    testing::processEvents();
    // The picture before focus is the measure for "draws nothing"; it must be taken after layout
    // and pending events have settled.
    const QImage atRest = view.grab().toImage();
    focus();
    EXPECT_TRUE(view.currentIndex().isValid());
    EXPECT_FALSE(view.showsKeyboardRow());
    EXPECT_EQ(view.grab().toImage(), atRest);

    QSignalSpy deleteRequested(&view, &ShelfListView::deleteRequested);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, middleOf(1));
    ASSERT_TRUE(view.hasFocus());
    // A tap is no key: it draws no keyboard row.
    EXPECT_FALSE(view.showsKeyboardRow());
    // After a tap, Delete works although no keyboard row is shown; after focus alone, Enter does
    // nothing.
    EXPECT_TRUE(press(Qt::Key_Delete));
    ASSERT_EQ(deleteRequested.size(), 1);
    EXPECT_EQ(deleteRequested[0][0].toInt(), 1);
    // Down moves straight on from the tapped b to c. Only after bare focus is the first arrow
    // spent on showing the row.
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(currentKey(), "c");
    EXPECT_TRUE(view.showsKeyboardRow());
    EXPECT_NE(view.grab().toImage(), atRest);

    // Losing focus hides the keyboard row again.
    view.clearFocus();
    testing::processEvents();
    EXPECT_FALSE(view.showsKeyboardRow());
}

TEST_F(ShelfListViewTest, APressOnADecorationPressesNothing) {
    // Room above the first row, a heading above the second; the third can be dragged.
    fill(model, {{"all", Kind::tappable}, {"home", Kind::tappable}, {"work", Kind::draggable}});
    // The view asks this for each row. What it returns widens visualRect() upwards, while
    // rowRect() keeps to the row itself.
    view.setDecorations([](const QModelIndex& index) {
        ShelfDecoration decoration;
        if (index.row() == 0) decoration.above = 6;
        if (index.row() == 1) decoration.heading = "NOTEBOOKS";
        return decoration;
    });
    view.doItemsLayout();
    testing::processEvents();
    const QModelIndex first = model.index(0, 0);
    const QModelIndex headed = model.index(1, 0);
    EXPECT_EQ(view.rowRect(first).top(), view.visualRect(first).top() + 6);
    // QRect includes its bottom right corner, so one pixel is taken off to end the band just above
    // the row.
    const QRect band(view.visualRect(headed).topLeft(), view.rowRect(headed).topRight() - QPoint(0, 1));
    // Makes sure the heading really takes up space; otherwise the click on it would land on the
    // row.
    ASSERT_GT(band.height(), 20);
    QSignalSpy tapped(&view, &ShelfListView::tapped);
    QSignalSpy menus(&view, &ShelfListView::secondaryTapped);
    const QPoint onHeading(30, band.center().y());
    // Two pixels into the six of room above the first row.
    const QPoint inRoom(30, view.visualRect(first).top() + 2);
    for (const QPoint at : {onHeading, inRoom}) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view.viewport(), &menu);
    }
    EXPECT_TRUE(tapped.isEmpty());
    EXPECT_TRUE(menus.isEmpty());
    // The rows themselves still tap, and a handle still lifts.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(30, view.rowRect(headed).center().y()));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped[0][0].toInt(), 1);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, handleOf(2));
    EXPECT_TRUE(view.isDragging());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, handleOf(2));
}

// Rows of 40 pixels that say there are more to read, and count how often they are asked.
class EndlessRows : public QStandardItemModel {
public:
    // Only the root has more; an item with a valid parent index has none.
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid(); }
    // Adds no rows, so the heights and the scroll range stay fixed while the requests are counted.
    void fetchMore(const QModelIndex&) override { ++asked; }
    int asked = 0;
};

TEST(ShelfListViewRoom, TheRoomBelowTheRowsScrollsButTheNextPageIsAskedForAViewportBeforeIt) {
    EndlessRows model;
    for (int row = 0; row < 50; ++row) {
        auto* item = new QStandardItem(QString::number(row));
        item->setData(QString::number(row), KeyRole);
        // Fixed heights make the sums below exact: 50 rows of 40 pixels are 2000.
        item->setData(QSize(0, 40), Qt::SizeHintRole);
        item->setData(int(ShelfRowKind::spacer), RowKindRole);
        model.appendRow(item);
    }
    ShelfListView view;
    // All rows are laid out in one pass, so the scroll bar's maximum is final from the start.
    view.setLayoutMode(QListView::SinglePass);
    view.setModel(&model);
    view.setBottomRoom(400);
    // The frame takes its width at the top and at the bottom; adding both leaves a viewport of
    // exactly 400.
    view.resize(300, 400 + 2 * view.frameWidth());
    view.show();
    view.doItemsLayout();
    testing::processEvents();
    ASSERT_EQ(view.viewport()->height(), 400);
    QScrollBar* bar = view.verticalScrollBar();
    // 2000 pixels of rows and 400 of room in a viewport of 400.
    EXPECT_EQ(bar->maximum(), 2000);

    // Showing and laying out may have asked already, so only the growth from here on counts.
    const int before = model.asked;
    // The viewport ends at 1100 + 400 = 1500, and the rows at 2000. The distance is measured to
    // the last row and not to the end of the room below it.
    bar->setValue(1100);  // the last row ends 500 below the viewport
    testing::processEvents();
    EXPECT_EQ(model.asked, before);
    // 1250 + 400 = 1650, which leaves 350 and is less than the viewport's 400.
    bar->setValue(1250);  // 350 below it: within a viewport
    testing::processEvents();
    EXPECT_GT(model.asked, before);

    bar->setValue(bar->maximum());
    testing::processEvents();
    // QRect::bottom() is the last pixel inside, so one is added to get the edge. Scrolled to 2000,
    // the rows end exactly at the viewport's top.
    const QRect last = view.visualRect(model.index(49, 0));
    EXPECT_EQ(last.bottom() + 1, 0) << "the room fills the whole viewport at the end";
    // Back by the height of the room, at 1600, the rows end at the viewport's lower edge: 2000 -
    // 1600 = 400.
    bar->setValue(bar->maximum() - 400);
    testing::processEvents();
    EXPECT_EQ(view.visualRect(model.index(49, 0)).bottom() + 1, 400);
}

TEST(ShelfHintTest, AnEmptyListShowsItsHintWhereAndAsTheHintRowShowedIt) {
    // Today's rows: the room above the first row, then the hint as a row of its own.
    ShelfRow room;
    room.key = "top";
    room.height = 6;
    ShelfRow hint;
    hint.kind = ShelfRow::Kind::emptyHint;
    hint.key = "hint";
    hint.label = "No notes or folders here yet.";
    ShelfListModel rows;
    rows.setRows({room, hint});
    ShelfListView withRow;
    withRow.setModel(&rows);

    QStandardItemModel none;
    ShelfListView withHint;
    withHint.setModel(&none);
    // The list is the overlay's parent and deletes it. The 6 matches the height of the room row,
    // or the two pictures would differ.
    auto* overlay = new ShelfHint(&withHint, QString(), 6);

    // Both lists get the same size, since their pictures are compared pixel by pixel.
    for (ShelfListView* view : {&withRow, &withHint}) {
        view->resize(360, 400);
        view->show();
        view->doItemsLayout();
    }
    testing::processEvents();
    // Taken while the hint has no text, so the difference that follows comes from the text.
    const QImage blank = withHint.grab().toImage();
    overlay->setText(hint.label);
    testing::processEvents();
    EXPECT_EQ(overlay->accessibleName(), hint.label);
    EXPECT_NE(withHint.grab().toImage(), blank);
    EXPECT_EQ(withHint.grab().toImage(), withRow.grab().toImage());
    // It follows the list's width, and takes no clicks from it.
    withHint.resize(500, 400);
    testing::processEvents();
    EXPECT_EQ(overlay->width(), withHint.viewport()->width());
    // Mouse events pass through the hint to the list under it.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ShelfListModelTest, NewRowsWithTheSameKeysKeepTheListAndAnnounceOnlyChanges) {
    // Builds a fresh row at each call; two rows made for the same key must count as unchanged for
    // the test to hold.
    const auto entry = [](const QString& key) {
        ShelfRow row;
        row.kind = ShelfRow::Kind::entry;
        row.key = key;
        row.icon = VellisIcons::book();
        row.label = key;
        row.count = "1";
        return row;
    };
    ShelfListModel model;
    model.setRows({entry("a"), entry("b")});
    // The spies start after the first rows are set, so filling the list is not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy relaid(&model, &QAbstractItemModel::layoutChanged);
    ShelfRow renamed = entry("b");
    renamed.label = "renamed";
    // Same keys in the same order: only row 1 differs, so one dataChanged is sent for it and the
    // layout is left alone.
    model.setRows({entry("a"), renamed});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_TRUE(relaid.isEmpty());
    // Points at b in row 1. Had the model been reset, this index would become invalid instead of
    // moving along.
    const QPersistentModelIndex kept(model.index(1));
    // Here b moves to the front, c is new and a goes from 0 to 2. A single layoutChanged covers it
    // all.
    model.setRows({renamed, entry("c"), entry("a")});
    EXPECT_EQ(relaid.size(), 1);
    EXPECT_EQ(kept.row(), 0);
    EXPECT_EQ(model.rowOfKey("a"), 2);
}

}  // namespace
}  // namespace vellis
