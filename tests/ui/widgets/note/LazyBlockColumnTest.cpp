#include "ui/widgets/SelectableText.h"
#include "ui/widgets/note/LazyBlockColumn.h"
#include "ui/widgets/note/NoteBlockPlan.h"
#include "ui/widgets/note/TextSelectionArea.h"

#include "TestSupport.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using T = NoteBlockType;

class NoOpener : public UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

QList<NoteBlock> manyParagraphs(int count) {
    QList<NoteBlock> blocks;
    for (int i = 0; i < count; ++i)
        blocks.append({QString::number(i), T::paragraph,
                       QStringLiteral("Paragraph %1 says ").arg(i) +
                           QStringLiteral("a few more words, ").repeated(1 + i % 7 * 5),
                       0});
    return blocks;
}

// A column inside a selection area inside a scroll area, 600 × 800, as the reading pane holds it.
struct Scrolled {
    explicit Scrolled(const QList<NoteBlock>& blocks) {
        scroll.resize(600, 800);
        scroll.setWidgetResizable(true);
        auto* area = new TextSelectionArea;
        auto* rows = new QVBoxLayout(area);
        rows->setContentsMargins(0, 0, 0, 0);
        column = new LazyBlockColumn(blocks, false, {}, std::make_shared<NoOpener>(), area);
        rows->addWidget(column);
        rows->addStretch(1);
        scroll.setWidget(area);
        column->followScrolling(&scroll);
        scroll.show();
        testing::processEvents();
    }
    void scrollTo(int value) {
        // The estimates are corrected as views are built, so the end may move a few times.
        for (int i = 0; i < 20; ++i) {
            scroll.verticalScrollBar()->setValue(value < 0 ? scroll.verticalScrollBar()->maximum() : value);
            testing::processEvents();
        }
    }
    QScrollArea scroll;
    LazyBlockColumn* column = nullptr;
};

// What a block's view offers to select is known before the view is built.
TEST(LazyBlockColumn, KnowsEachBlocksSelectableTextBeforeItsViewIsBuilt) {
    const QList<NoteBlock> blocks{
        {"h", T::heading, "A &amp; heading", 0},
        {"p", T::paragraph, "Some **bold** and *slanted* words with `code` and [a link](https://a.example)",
         0},
        {"b", T::bullet, "a _point_", 1},
        {"t", T::bullet, "[x] a **done** task", 0},
        {"n", T::numbered, "first\nsecond line", 0},
        {"q", T::quote, "said **loudly**", 0},
        {"c", T::code, "python\nprint('hi')\n", 0},
        {"d", T::divider, "", 0},
    };
    Scrolled shown(blocks);
    ASSERT_EQ(shown.column->builtCount(), blocks.size());
    const QList<BlockPlan> plans = planNoteBlocks(blocks, false);
    int selectable = 0;
    for (int i = 0; i < plans.size(); ++i) {
        QWidget* view = shown.column->blockView(i);
        QStringList built;
        for (QWidget* child : view->findChildren<QWidget*>())
            if (auto* text = dynamic_cast<SelectableText*>(child)) built << text->selectableText();
        if (auto* text = dynamic_cast<SelectableText*>(view)) built << text->selectableText();
        const std::optional<QString> known = selectableTextOf(plans[i]);
        SCOPED_TRACE(blocks[i].text.toStdString());
        EXPECT_EQ(built, known ? QStringList{*known} : QStringList{});
        if (known) EXPECT_EQ(shown.column->selectableTextAt(selectable++), *known);
    }
    EXPECT_EQ(shown.column->selectableCount(), selectable);
}

TEST(LazyBlockColumn, BuildsOnlyTheBlocksNearTheViewAndTheRestAsTheyComeIntoSight) {
    Scrolled shown(manyParagraphs(2'000));
    LazyBlockColumn* column = shown.column;
    EXPECT_GT(column->builtCount(), 0);
    EXPECT_LT(column->builtCount(), 80);
    EXPECT_FALSE(column->blockView(1'999));

    shown.scrollTo(-1);
    QWidget* last = column->blockView(1'999);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisible());
    EXPECT_LT(column->builtCount(), 200);
    // The last block stands where the column ends, in sight.
    EXPECT_EQ(last->geometry().bottom() + 1, column->height());
    const QRect inViewport(last->mapTo(shown.scroll.viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(shown.scroll.viewport()->rect().intersects(inViewport));
    // Each built block starts where the one before it ends.
    for (int i = 1; i < column->blockCount(); ++i)
        if (column->blockView(i) && column->blockView(i - 1))
            ASSERT_EQ(column->blockView(i)->y(), column->blockView(i - 1)->geometry().bottom() + 1) << i;
}

// Blocks built above the view correct their estimated heights without moving what is in sight.
TEST(LazyBlockColumn, ScrollingUpAfterAJumpMovesTheTextInSightOnlyByTheScroll) {
    Scrolled shown(manyParagraphs(2'000));
    shown.scrollTo(shown.scroll.verticalScrollBar()->maximum() / 2);
    QWidget* viewport = shown.scroll.viewport();
    QScrollBar* bar = shown.scroll.verticalScrollBar();
    const int builtBefore = shown.column->builtCount();
    for (int step = 0; step < 40; ++step) {
        const int index = shown.column->blockAt(bar->value() - shown.column->y() + 300);
        QWidget* view = shown.column->blockView(index);
        ASSERT_TRUE(view);
        const int before = view->mapTo(viewport, QPoint(0, 0)).y();
        bar->setValue(bar->value() - 50);
        testing::processEvents();
        ASSERT_EQ(view->mapTo(viewport, QPoint(0, 0)).y(), before + 50) << step;
    }
    EXPECT_GT(shown.column->builtCount(), builtBefore);
}

TEST(LazyBlockColumn, AColumnThatTookTheHeightsOfAnEarlierOneIsAsTallAsIt) {
    Scrolled first(manyParagraphs(300));
    first.scrollTo(-1);
    LazyBlockColumn again(manyParagraphs(300), false, {}, std::make_shared<NoOpener>());
    again.resize(first.column->width(), 10);
    again.adoptHeights(*first.column);
    EXPECT_EQ(again.heightForWidth(first.column->width()), first.column->height());
    EXPECT_EQ(again.builtCount(), 0);
}

}  // namespace
}  // namespace vellis
