/*
 * Drives a selection area with mouse and keyboard and checks the selected text and what reaches
 * the clipboard. Page stacks a heading and a note document inside the area, and its helpers turn a
 * block index into a point and play a drag between two points. Events go to the area itself, which
 * works out the blocks under them, so one selection can span the heading and several blocks. The
 * clipboard is shared by the process, so each test that copies first puts it into a known state.
 */
#include "ui/widgets/InlineRich.h"
#include "ui/widgets/note/HeadingBlock.h"
#include "ui/widgets/note/NoteDocument.h"
#include "ui/widgets/note/TextSelectionArea.h"

#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using T = NoteBlockType;

// Releases the views a rebuild let go of.
void releaseOldViews() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class NoOpener : public UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

// A selection area around a heading and a note body, as the reading pane holds them.
struct Page {
    explicit Page(const QList<NoteBlock>& blocks) {
        auto* column = new QVBoxLayout(&area);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(0);
        head = new HeadingBlock("Morning notes", 1, &area);
        column->addWidget(head);
        document = new NoteDocument(blocks, false, {}, std::make_shared<NoOpener>(), &area);
        column->addWidget(document);
        // Takes the height left over in the 700, so the heading and the document stay together at
        // the top.
        column->addStretch(1);
        area.resize(500, 700);
        area.show();
        testing::processEvents();
    }
    // A point on the given block view's text, `x` from its start, in the area's coordinates.
    QPoint on(int block, int x, int lineOffset = 0) const {
        QWidget* view = document->blockViews().at(block);
        const InlineRich* text = view->findChild<InlineRich*>();
        // A block without rich text is addressed by its view as a whole.
        QWidget* target = text ? static_cast<QWidget*>(const_cast<InlineRich*>(text)) : view;
        // 8 pixels down lies within the first line; lineOffset moves the point further down for
        // text with more lines.
        return target->mapTo(&area, QPoint(x, 8 + lineOffset));
    }
    void drag(const QPoint& from, const QPoint& to) {
        QTest::mousePress(&area, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), area.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &move);
        QTest::mouseRelease(&area, Qt::LeftButton, {}, to);
    }

    // Declared first and so destroyed last. It is the parent of the heading and the document,
    // which it deletes.
    TextSelectionArea area;
    HeadingBlock* head;
    NoteDocument* document;
};

// Three kinds with different decoration. The expected texts hold only the words, so the bullet's
// marker is not part of a selection.
const QList<NoteBlock> kThree = {{"a", T::paragraph, "First block", 0},
                                 {"b", T::bullet, "Second block", 0},
                                 {"c", T::quote, "Third block", 0}};

TEST(TextSelectionArea, DragFromTheFirstToTheThirdBlockThenCopyJoinsThemByLineBreaks) {
    Page page(kThree);
    // 400 lies far to the right of these short texts, so the selection runs to the end of the
    // third one.
    page.drag(page.on(0, 0), page.on(2, 400));
    EXPECT_EQ(page.area.selectedText(), "First block\nSecond block\nThird block");

    // Emptied first, so that text left by an earlier copy cannot make the check pass.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&page.area, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "First block\nSecond block\nThird block");
}

TEST(TextSelectionArea, DraggingUpwardsSelectsTheSameWay) {
    Page page(kThree);
    page.drag(page.on(2, 400), page.on(0, 0));
    EXPECT_EQ(page.area.selectedText(), "First block\nSecond block\nThird block");
}

TEST(TextSelectionArea, ShiftClickExtendsFromTheAnchorAcrossTheHead) {
    Page page(kThree);
    const QPoint headStart =
        page.head->mapTo(&page.area, page.head->contentsRect().topLeft() + QPoint(0, 10));
    // A plain click selects nothing but sets the anchor from which the click with Shift extends.
    QTest::mouseClick(&page.area, Qt::LeftButton, {}, headStart);
    QTest::mouseClick(&page.area, Qt::LeftButton, Qt::ShiftModifier, page.on(1, 400));
    EXPECT_EQ(page.area.selectedText(), "Morning notes\nFirst block\nSecond block");
}

TEST(TextSelectionArea, APlainClickClearsTheSelectionAndTheViewsShares) {
    Page page(kThree);
    page.drag(page.on(0, 0), page.on(2, 400));
    // Without a selection to begin with, the check after the click would prove nothing.
    ASSERT_TRUE(page.area.hasSelection());
    QTest::mouseClick(&page.area, Qt::LeftButton, {}, page.on(1, 2));
    EXPECT_FALSE(page.area.hasSelection());
    // A copy with nothing selected must leave the clipboard as it was, so this text has to survive
    // the key press.
    QGuiApplication::clipboard()->setText("kept");
    QTest::keyClick(&page.area, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST(TextSelectionArea, ASelectionOfBlocksThatWereReplacedCopiesOnlyWhatIsLeft) {
    Page page(kThree);
    page.drag(page.on(0, 0), page.on(2, 400));
    page.document->setBlocks({{"x", T::paragraph, "New", 0}});
    // The old views have to be really gone before the area is asked for its text. The heading was
    // outside the selection and the new block never joined it, so nothing remains.
    releaseOldViews();
    EXPECT_EQ(page.area.selectedText(), "");
}

}  // namespace
}  // namespace vellis
