/*
 * Checks a proxy model that can lay a temporary order of keys over its source's rows and then step
 * aside again. setOrder() decides which rows show, in what sequence and that they can be dragged,
 * and clearOrder() returns to the source's own rows. The tests read the result through
 * shownKeys(), item flags and signal spies, since a view depends on the kind of signal as much as
 * on the final order.
 */
#include "features/notes/manual/ManualOrderProxy.h"
#include "ui/widgets/ListRoles.h"

#include "QtPrinting.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// The item is created without the drag flag, so a draggable row seen through the proxy got that
// flag from the proxy. The caller has to hand the item to a model, which then owns it.
QStandardItem* row(const QString& key) {
    auto* item = new QStandardItem(key);
    item->setData(key, KeyRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Notes a, b, c, d in the source's order, behind the proxy a screen keeps.
class ManualOrderProxyTest : public ::testing::Test {
protected:
    ManualOrderProxyTest() {
        for (const char* key : {"a", "b", "c", "d"}) source.appendRow(row(key));
        proxy.setSourceModel(&source);
    }
    // Returns keys in the proxy's row order, so one comparison covers both which rows can be
    // dragged and their sequence.
    QStringList draggable() const {
        QStringList keys;
        for (int r = 0; r < proxy.rowCount(); ++r)
            if (proxy.index(r, 0).flags().testFlag(Qt::ItemIsDragEnabled))
                keys << proxy.index(r, 0).data(KeyRole).toString();
        return keys;
    }

    // The declaration order matters: members are destroyed in reverse, so the tester goes before
    // the proxy and the proxy before its source.
    QStandardItemModel source;
    ManualOrderProxy proxy;
    // Watches the proxy through the whole test and aborts the run when its signals and its
    // contents disagree.
    QAbstractItemModelTester tester{&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ManualOrderProxyTest, AnOrderShowsItsRowsInItsOrderDraggableAndClearingItPassesAllThrough) {
    EXPECT_EQ(proxy.shownKeys(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(draggable().isEmpty());

    // "x" has no row (trashed meanwhile): it is passed by; "b" is not in the order: hidden.
    proxy.setOrder({"d", "x", "a", "c"});
    EXPECT_TRUE(proxy.isOrdering());
    EXPECT_EQ(proxy.shownKeys(), (QStringList{"d", "a", "c"}));
    EXPECT_EQ(draggable(), (QStringList{"d", "a", "c"}));

    // A note that arrives during the edit is not shown until it ends.
    source.appendRow(row("e"));
    EXPECT_EQ(proxy.shownKeys(), (QStringList{"d", "a", "c"}));

    proxy.clearOrder();
    EXPECT_FALSE(proxy.isOrdering());
    // The rows hidden during the edit are back: "b", which the order left out, and "e", which
    // arrived meanwhile.
    EXPECT_EQ(proxy.shownKeys(), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(draggable().isEmpty());
}

TEST_F(ManualOrderProxyTest, AReorderIsOneChangeOfLayoutAndTheSelectionFollowsItsKey) {
    proxy.setOrder({"a", "b", "c", "d"});
    QItemSelectionModel selection(&proxy);
    const QModelIndex b = proxy.index(1, 0);
    selection.setCurrentIndex(b, QItemSelectionModel::ClearAndSelect);
    // A reset or a removal would drop the selection, so the reorder has to arrive as a layout
    // change, which lets persistent indexes be moved along.
    QSignalSpy relaid(&proxy, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);

    proxy.setOrder({"c", "d", "a", "b"});
    EXPECT_EQ(proxy.shownKeys(), (QStringList{"c", "d", "a", "b"}));
    EXPECT_EQ(relaid.size(), 1);
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(selection.currentIndex().data(KeyRole).toString(), "b");
    // "b" was selected at row 1 and is now last, at row 3.
    EXPECT_EQ(selection.currentIndex().row(), 3);
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(selection.selectedIndexes()[0].data(KeyRole).toString(), "b");

    // The same order again changes nothing.
    proxy.setOrder({"c", "d", "a", "b"});
    EXPECT_EQ(relaid.size(), 1);
}

}  // namespace
}  // namespace vellis
