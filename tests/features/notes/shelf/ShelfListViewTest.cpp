#include "features/notes/shelf/ShelfListModel.h"
#include "features/notes/shelf/ShelfListView.h"
#include "ui/theme/VellisIcons.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

ShelfRow entry(const QString& key, bool draggable) {
    ShelfRow row;
    row.kind = ShelfRow::Kind::entry;
    row.key = key;
    row.icon = VellisIcons::book();
    row.label = key;
    row.count = "1";
    row.draggable = draggable;
    return row;
}

// A list of "All Notes" and four reorderable rows, driven with real mouse events.
class ShelfListViewTest : public ::testing::Test {
protected:
    ShelfListViewTest() {
        model.setRows(
            {entry("all", false), entry("a", true), entry("b", true), entry("c", true), entry("d", true)});
        view.setModel(&model);
        view.resize(360, 600);
        view.show();
        view.doItemsLayout();
        testing::processEvents();
    }
    QPoint handleOf(int row) { return view.handleRectOf(row).center(); }
    QPoint middleOf(int row) { return view.visualRect(model.index(row)).center(); }
    void drag(int row, QPoint to) {
        QWidget* port = view.viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, handleOf(row));
        EXPECT_TRUE(view.isDragging());
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
        EXPECT_FALSE(view.isDragging());
    }

    ShelfListModel model;
    ShelfListView view;
};

TEST_F(ShelfListViewTest, APressOnTheHandleLiftsAtOnceAndTheDropReportsTheNewIndex) {
    QSignalSpy moved(&view, &ShelfListView::moved);
    drag(4, middleOf(1) - QPoint(0, 10));  // d above a
    drag(1, middleOf(4) + QPoint(0, 10));  // a below d: the last place
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[0], (QVariantList{3, 0}));
    EXPECT_EQ(moved[1], (QVariantList{0, 3}));
}

TEST_F(ShelfListViewTest, TheDroppedRowSettlesAndIsPaintedAgainByTheList) {
    drag(4, middleOf(1) - QPoint(0, 10));
    EXPECT_TRUE(view.isLanding());
    const QImage settling = view.grab().toImage();
    EXPECT_FALSE(settling.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLanding(); }, 2000));
}

TEST_F(ShelfListViewTest, ADropInPlaceReportsNothingAndRowsWithHandlesDoNotTap) {
    QSignalSpy moved(&view, &ShelfListView::moved);
    QSignalSpy tapped(&view, &ShelfListView::tapped);
    drag(2, middleOf(2));
    EXPECT_TRUE(moved.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(model.index(2)).topLeft() + QPoint(30, 10));
    EXPECT_TRUE(tapped.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, middleOf(0));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped[0][0].toInt(), 0);
}

TEST(ShelfListModelTest, NewRowsWithTheSameKeysKeepTheListAndAnnounceOnlyChanges) {
    ShelfListModel model;
    model.setRows({entry("a", false), entry("b", false)});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy relaid(&model, &QAbstractItemModel::layoutChanged);
    ShelfRow renamed = entry("b", false);
    renamed.label = "renamed";
    model.setRows({entry("a", false), renamed});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_TRUE(relaid.isEmpty());
    const QPersistentModelIndex kept(model.index(1));
    model.setRows({renamed, entry("c", false), entry("a", false)});
    EXPECT_EQ(relaid.size(), 1);
    EXPECT_EQ(kept.row(), 0);
    EXPECT_EQ(model.rowOfKey("a"), 2);
}

}  // namespace
}  // namespace vellis
