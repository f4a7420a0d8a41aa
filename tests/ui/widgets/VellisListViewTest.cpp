/*
 * Checks that the list view holds its place while its model changes and that its delegate paints
 * and sizes rows from the theme. A shown list over a string model is scrolled, changed through the
 * model and read back by row text, since row numbers shift when rows come and go. A list resting
 * at its top is the exception and shows what arrives there. The painting test grabs the viewport
 * as an image and compares single pixels with theme colours.
 */
#include "ui/theme/Theme.h"
#include "ui/widgets/ListRoles.h"
#include "ui/widgets/VellisListDelegate.h"
#include "ui/widgets/VellisListView.h"

#include "QtPrinting.h"
#include "TestSupport.h"

#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace vellis {
namespace {

QStringList rows(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) names << QString("row %1").arg(i);
    return names;
}

// Equal up to the rounding of 8-bit blending.
bool sameColour(QRgb painted, const QColor& expected) {
    // Compares the three colour channels and leaves alpha out.
    const QRgb wanted = expected.rgb();
    return std::abs(qRed(painted) - qRed(wanted)) <= 2 && std::abs(qGreen(painted) - qGreen(wanted)) <= 2 &&
           std::abs(qBlue(painted) - qBlue(wanted)) <= 2;
}

// A shown list of 200 rows, laid out at once or a few rows at a time.
struct ShownList {
    explicit ShownList(QListView::LayoutMode mode = QListView::SinglePass) : model(rows(200)) {
        view.resize(300, 400);
        view.setLayoutMode(mode);
        // Has an effect only in batched mode, where 200 rows then take twenty passes of ten
        // instead of one.
        view.setBatchSize(10);
        view.setModel(&model);
        view.show();
        testing::processEvents();
    }
    // Asks for the item at the viewport's upper edge, so a row that is partly scrolled off still
    // counts as the top row. If no row is there, the invalid index yields an empty string.
    QString topRow() const { return view.indexAt(QPoint(10, 0)).data().toString(); }
    QString selected() const { return view.currentIndex().data().toString(); }

    // Declared before the view so that it outlives the view that reads it.
    QStringListModel model;
    VellisListView view;
};

TEST(VellisListView, RowsArrivingOrLeavingAboveKeepTheTopRowAndTheSelection) {
    struct Change {
        const char* name;
        std::function<void(QStringListModel&)> apply;
    };
    // The removal takes rows 3 to 6, well above the selected row 100. The sort compares text, so
    // in descending order just "row 10", "row 1" and "row 0" come after "row 100", which moves
    // from index 100 to 196. The selection has to follow the row, not the number.
    const Change changes[] = {
        {"rows arrive above", [](QStringListModel& m) { m.insertRows(0, 5); }},
        {"rows leave above", [](QStringListModel& m) { m.removeRows(3, 4); }},
        {"rows arrive below", [](QStringListModel& m) { m.insertRows(m.rowCount(), 3); }},
        {"rows reordered", [](QStringListModel& m) { m.sort(0, Qt::DescendingOrder); }},
    };
    // A batched layout places the kept row only after its first batch.
    for (const QListView::LayoutMode mode : {QListView::SinglePass, QListView::Batched}) {
        for (const Change& change : changes) {
            // A new list for each change, so that the effects do not add up.
            ShownList list(mode);
            const QModelIndex chosen = list.model.index(100);
            list.view.setCurrentIndex(chosen);
            list.view.scrollTo(chosen, QAbstractItemView::PositionAtCenter);
            const QString top = list.topRow();
            // The premise of the test: a list at its very top is not held in place, so the scroll
            // must have moved it away from row 0.
            ASSERT_NE(top, "row 0");
            change.apply(list.model);
            // Lets the layout finish; in batched mode the remaining batches run from the event
            // loop.
            testing::processEvents();
            EXPECT_EQ(list.topRow(), top) << change.name << (mode == QListView::Batched ? ", batched" : "");
            EXPECT_EQ(list.selected(), "row 100") << change.name;
        }
    }
}

// Keeping the old top row here would push the new one out of sight above it, so at scroll value 0
// the position is kept instead of the row.
TEST(VellisListView, AListAtItsTopStaysThereSoRowsArrivingAtTheHeadShow) {
    ShownList list;
    list.model.insertRows(0, 1);
    list.model.setData(list.model.index(0), "newest");
    EXPECT_EQ(list.view.verticalScrollBar()->value(), 0);
    EXPECT_EQ(list.topRow(), "newest");
}

TEST(VellisListDelegate, PaintsRowsFromTheThemeAndSizesThemByTheTextScale) {
    ShownList list;
    list.view.setCurrentIndex(list.model.index(1));
    // Hovers row 3 while row 1 is current, so one image holds a plain, a selected and a hovered
    // row.
    QTest::mouseMove(list.view.viewport(), list.view.visualRect(list.model.index(3)).center());
    testing::processEvents();
    const QImage image = list.view.viewport()->grab().toImage();
    const VellisTheme theme = Theme::of(&list.view);
    const auto pixelOfRow = [&](int row) {
        const QRect rect = list.view.visualRect(list.model.index(row));
        // Samples 2 from the left edge at mid-height, away from the row's text. The point is
        // scaled because the grabbed image is in device pixels while visualRect is in logical
        // ones.
        return image.pixelColor(QPoint(2, rect.center().y()) * image.devicePixelRatio()).rgb();
    };
    EXPECT_TRUE(sameColour(pixelOfRow(0), theme.colors.paper));
    EXPECT_TRUE(sameColour(pixelOfRow(1), blendOver(theme.colors.paper, theme.colors.accentSoft)));
    EXPECT_TRUE(sameColour(pixelOfRow(3), blendOver(theme.colors.paper, theme.pressHighlight)));

    const int height = list.view.visualRect(list.model.index(0)).height();
    Theme::instance().setTextScale(1.5);
    testing::processEvents();
    const int scaled = list.view.visualRect(list.model.index(0)).height();
    // The theme is shared by the whole process, so the scale is put back before anything else is
    // measured.
    Theme::instance().setTextScale(1.0);
    EXPECT_GT(scaled, height);

    VellisListDelegate twoLines(VellisListDelegate::Lines::two);
    QStyleOptionViewItem option;
    option.widget = &list.view;
    // Asks for the size with an invalid index, so the height must come from the line count and the
    // theme of the option's widget, not from a row's data.
    EXPECT_GT(twoLines.sizeHint(option, {}).height(), height);
}

}  // namespace
}  // namespace vellis
