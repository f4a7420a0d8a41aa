/*
 * Builds note bodies from short block lists, shows them in a window and checks the views that come
 * out: their kinds, texts and geometry, and how a tick on a task reaches the host. Shown does the
 * setup, and it runs the event loop before its constructor returns, so positions are settled when
 * a test reads them or clicks on them. Tests reach a view through the index of its block, since
 * views stand in block order. A test that rebuilds the document must release the old views before
 * it counts what is left.
 */
#include "ui/widgets/CodeText.h"
#include "ui/widgets/InlineRich.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/note/CodeBlock.h"
#include "ui/widgets/note/DividerBlock.h"
#include "ui/widgets/note/HeadingBlock.h"
#include "ui/widgets/note/ListItemBlock.h"
#include "ui/widgets/note/NoteDocument.h"
#include "ui/widgets/note/ParagraphBlock.h"
#include "ui/widgets/note/QuoteBlock.h"
#include "ui/widgets/note/TaskCheckBox.h"

#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using T = NoteBlockType;

// Releases the views a rebuild let go of.
void releaseOldViews() {
    // deleteLater only posts an event, so a dropped view stays in the object tree until that event
    // is delivered. The null receiver delivers it for every object, without running other pending
    // events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class NoOpener : public UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

// A note body shown 600 wide in a window.
struct Shown {
    explicit Shown(const QList<NoteBlock>& blocks, TaskToggle onToggle = {}, bool dropCap = false)
        : document(
              new NoteDocument(blocks, dropCap, std::move(onToggle), std::make_shared<NoOpener>(), &window)) {
        window.resize(600, 800);
        // No layout manages the document, so its size is set by hand. The 600 here is the column
        // width that the code line test compares against.
        document->setGeometry(0, 0, 600, 800);
        window.show();
        testing::processEvents();
    }
    template <class View>
    View* view(int index) const {
        // The cast gives null when the view is of another class, so a null check doubles as a
        // check of the kind. The index must be in range.
        return qobject_cast<View*>(document->blockViews().at(index));
    }
    // Declared before the document, because members are initialised in this order and the document
    // needs a finished window as its parent. The parent also deletes it, which is why a raw
    // pointer is enough.
    QWidget window;
    NoteDocument* document;
};

QPoint centreOf(const TaskCheckBox* box) {
    return box->boxRect().center().toPoint();
}

TEST(NoteDocument, ATickCallsTheHostOnceWithTheOppositeStateAndChangesNothingItself) {
    QList<std::pair<QString, bool>> calls;
    Shown shown({{"t1", T::bullet, "[ ] buy milk", 0}, {"t2", T::bullet, "[x] call back", 0}},
                [&](const QString& id, bool ticked) { calls.append({id, ticked}); });
    TaskCheckBox* open = shown.view<ListItemBlock>(0)->checkBox();
    TaskCheckBox* done = shown.view<ListItemBlock>(1)->checkBox();
    QTest::mouseClick(open, Qt::LeftButton, {}, centreOf(open));
    QTest::mouseClick(done, Qt::LeftButton, {}, centreOf(done));
    EXPECT_EQ(calls, (QList<std::pair<QString, bool>>{{"t1", true}, {"t2", false}}));
    // The callback only recorded the calls and passed no new blocks back, so both boxes must still
    // show the state from the block text. The host owns that state.
    EXPECT_FALSE(open->isChecked());
    EXPECT_TRUE(done->isChecked());
}

TEST(NoteDocument, TappingTheLabelOrATaskWithoutCallbackDoesNothing) {
    int calls = 0;
    Shown withCallback({{"t1", T::bullet, "[ ] a label long enough to tap", 0}}, [&](auto&&...) { ++calls; });
    InlineRich* label = withCallback.view<ListItemBlock>(0)->textView();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(calls, 0);

    Shown withoutCallback({{"t1", T::bullet, "[ ] a", 0}});
    TaskCheckBox* box = withoutCallback.view<ListItemBlock>(0)->checkBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, centreOf(box));
    // The click above must simply pass without a callback to run. The plain arrow shows that such
    // a box does not offer itself as clickable.
    EXPECT_EQ(box->cursor().shape(), Qt::ArrowCursor);
}

TEST(NoteDocument, TheHostMayRebuildFromInsideTheTick) {
    // The callback needs the document, which exists only once Shown is built. It captures this
    // pointer by reference and runs only on a click, so the pointer is filled in by then.
    NoteDocument* document = nullptr;
    QList<NoteBlock> blocks = {{"t1", T::bullet, "[ ] a", 0}};
    Shown shown(blocks, [&](const QString& id, bool ticked) {
        blocks[0].text = NoteBlock::setTaskChecked(blocks[0].text, ticked);
        // The clicked box is still handling its mouse event here, so its view must outlive this
        // call even though the document is replacing it.
        document->setBlocks(blocks);
    });
    document = shown.document;
    TaskCheckBox* box = shown.view<ListItemBlock>(0)->checkBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, centreOf(box));
    releaseOldViews();
    // Looked up again, because the box that was clicked belonged to the old view and may be gone.
    EXPECT_TRUE(shown.view<ListItemBlock>(0)->checkBox()->isChecked());
    EXPECT_EQ(shown.document->findChildren<ListItemBlock*>().size(), 1);
}

TEST(NoteDocument, ThreeQuotesDrawOneUnbrokenBar) {
    Shown shown({{"q1", T::quote, "one", 0},
                 {"q2", T::quote, "two", 0},
                 {"q3", T::quote, "three", 0},
                 {"p", T::paragraph, "after", 0}});
    // A region merges rectangles that touch and share the same left and right edges. Bars covering
    // rows 0 to 29 and 30 to 59 become one rectangle, while a gap of a single row would leave two.
    QRegion bars;
    for (int i = 0; i < 3; ++i) {
        QuoteBlock* quote = shown.view<QuoteBlock>(i);
        // The bar is given in the quote's own coordinates, so it is moved by the quote's position
        // to make the three comparable.
        const QRectF bar = quote->barRect().translated(quote->pos());
        bars += bar.toAlignedRect();
    }
    ASSERT_EQ(bars.rectCount(), 1);
    const QRect bar = bars.boundingRect();
    EXPECT_EQ(bar.top(), shown.view<QuoteBlock>(0)->y());
    // The run ends with its space below, then the paragraph.
    EXPECT_EQ(shown.view<ParagraphBlock>(3)->y() - (bar.bottom() + 1), 16);
}

TEST(NoteDocument, EachKindGetsItsView) {
    Shown shown({{"h", T::heading, "Title", 7},
                 {"p", T::paragraph, "words", 0},
                 {"b", T::bullet, "point", 1},
                 {"n", T::numbered, "first", 0},
                 {"c", T::code, "SQL\nselect 1;", 0},
                 {"c2", T::code, "no label", 0},
                 {"d", T::divider, "", 0}});
    // A level above the range is capped: 7 comes out as 4.
    EXPECT_EQ(shown.view<HeadingBlock>(0)->level(), 4);
    EXPECT_EQ(shown.view<ParagraphBlock>(1)->textView()->text(), "words");
    EXPECT_EQ(shown.view<ListItemBlock>(2)->marker(), "·");
    EXPECT_EQ(shown.view<ListItemBlock>(3)->marker(), "1.");
    CodeBlock* code = shown.view<CodeBlock>(4);
    // The first line of "SQL\nselect 1;" becomes the label in lower case and the rest is the code.
    // Code of a single line, as in the next block, has no label.
    ASSERT_NE(code->labelView(), nullptr);
    EXPECT_EQ(code->labelView()->text(), "sql");
    EXPECT_EQ(code->codeView()->code(), "select 1;");
    EXPECT_EQ(shown.view<CodeBlock>(5)->labelView(), nullptr);
    EXPECT_NE(shown.view<DividerBlock>(6), nullptr);
}

TEST(NoteDocument, ACodeLineIsNeverWrappedAndScrollsSideways) {
    // 11 characters repeated 60 times make 660, which could fit into 600 pixels only at less than
    // a pixel each.
    const QString longLine = QString("let x = 1; ").repeated(60);
    Shown shown({{"c", T::code, "rust\n" + longLine, 0}});
    CodeBlock* code = shown.view<CodeBlock>(0);
    EXPECT_GT(code->codeView()->width(), 600);
    EXPECT_LE(code->width(), 600);
}

TEST(NoteDocument, OddBlocksDrawWithoutError) {
    QList<NoteBlock> odd = {
        {"", T::heading, "", -9},  {"", T::paragraph, "", 0},      {"", T::bullet, "", 17},
        {"", T::numbered, "", -4}, {"", T::code, "python", 0},     {"", T::code, "\n", 0},
        {"", T::quote, "", 0},     {"", T::bullet, "[x] a\nb", 0}, {"", T::paragraph, "<b>&amp;</b>", 0}};
    // Kinds cycle through the values 0 to 6 and levels through -2 to 6, so they meet in changing
    // pairs. For i = 10 the kind is T(3) and the level is 10 % 9 - 2 = -1.
    for (int i = 0; i < 10000; ++i)
        odd.append({QString::number(i), T(i % 7), "block " + QString::number(i), i % 9 - 2});
    Shown shown(odd, {}, true);
    // No block may be dropped or merged, however odd: 9 written out plus 10000 generated.
    EXPECT_EQ(shown.document->blockViews().size(), odd.size());
    EXPECT_FALSE(shown.window.grab().isNull());
    // Markup and entities in a note are plain characters and must come back unchanged.
    EXPECT_EQ(shown.view<ParagraphBlock>(8)->textView()->selectableText(), "<b>&amp;</b>");
}

TEST(NoteDocument, AnEmptyBodyIsAnEmptyColumn) {
    Shown shown({});
    EXPECT_TRUE(shown.document->blockViews().isEmpty());
}

TEST(NoteDocument, TheBareListHasTheSameViewsForAHostOfItsOwn) {
    Shown shown({{"h", T::heading, "Title", 0}, {"p", T::paragraph, "words", 0}});
    // Declared after shown, so it is destroyed first and takes the views built for it along while
    // the document still exists.
    QWidget host;
    const QList<QWidget*> views = shown.document->buildBlockList(&host);
    ASSERT_EQ(views.size(), 2);
    EXPECT_NE(qobject_cast<HeadingBlock*>(views[0]), nullptr);
    EXPECT_EQ(views[1]->parent(), &host);
}

}  // namespace
}  // namespace vellis
