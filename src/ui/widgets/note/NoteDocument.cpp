/*
 * Turns a list of note blocks into a column of widgets. planNoteBlocks first plans the blocks,
 * then buildNoteBlockView makes one widget per plan, choosing the class by the plan's kind.
 * NoteDocument keeps the blocks, the callback and the opener, and setBlocks goes through rebuild,
 * which swaps the whole set of views. A tapped task only calls the host's callback; the boxes
 * change when the host answers with setBlocks.
 */
#include "ui/widgets/note/NoteDocument.h"

#include "ui/widgets/note/CodeBlock.h"
#include "ui/widgets/note/DividerBlock.h"
#include "ui/widgets/note/HeadingBlock.h"
#include "ui/widgets/note/ListItemBlock.h"
#include "ui/widgets/note/NoteBlockPlan.h"
#include "ui/widgets/note/ParagraphBlock.h"
#include "ui/widgets/note/QuoteBlock.h"

#include <QVBoxLayout>

namespace vellis {

QWidget* buildNoteBlockView(const BlockPlan& plan, const TaskToggle& onToggleTask,
                            const std::shared_ptr<UrlOpener>& opener, QWidget* parent) {
    switch (plan.kind) {
        case BlockViewKind::heading:
            return new HeadingBlock(plan.text, plan.headingLevel, parent);
        case BlockViewKind::paragraph:
            return plan.dropCap ? makeDropCapParagraph(plan.text, opener, parent)
                                : new ParagraphBlock(plan.text, opener, parent);
        case BlockViewKind::bullet:
        case BlockViewKind::numbered:
            return new ListItemBlock(plan, {}, opener, parent);
        case BlockViewKind::task: {
            // An empty callback must stay empty: a lambda around it would look usable and throw
            // std::bad_function_call on a tap. The lambda copies the callback and the id because
            // the plan may be gone by then.
            std::function<void(bool)> onToggle;
            if (onToggleTask)
                onToggle = [onToggleTask, id = plan.blockId](bool ticked) { onToggleTask(id, ticked); };
            return new ListItemBlock(plan, std::move(onToggle), opener, parent);
        }
        case BlockViewKind::quote:
            return new QuoteBlock(plan.text, plan.quoteJoinsPrevious, plan.quoteJoinsNext, opener, parent);
        case BlockViewKind::code:
            return new CodeBlock(plan.text, plan.language, plan.label, parent);
        case BlockViewKind::divider:
            return new DividerBlock(parent);
    }
    // Reached only by a kind that no case names; its text still shows, without a drop cap.
    return new ParagraphBlock(plan.text, opener, parent);
}

QList<QWidget*> buildNoteBlockViews(const QList<NoteBlock>& blocks, bool dropCap,
                                    const TaskToggle& onToggleTask, const std::shared_ptr<UrlOpener>& opener,
                                    QWidget* parent) {
    QList<QWidget*> views;
    const QList<BlockPlan> plans = planNoteBlocks(blocks, dropCap);
    views.reserve(plans.size());
    for (const BlockPlan& plan : plans) views.append(buildNoteBlockView(plan, onToggleTask, opener, parent));
    return views;
}

NoteDocument::NoteDocument(const QList<NoteBlock>& blocks, bool dropCap, TaskToggle onToggleTask,
                           std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QWidget(parent),
      _blocks(blocks),
      _dropCap(dropCap),
      _onToggleTask(std::move(onToggleTask)),
      _opener(std::move(opener)),
      _column(new QVBoxLayout(this)) {
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // Blocks keep their own heights; any space left over stays below the last one.
    _column->addStretch(1);
    rebuild();
}

void NoteDocument::setBlocks(const QList<NoteBlock>& blocks) {
    _blocks = blocks;
    rebuild();
}

// These views are not added to _views, so a later setBlocks leaves them as they are.
QList<QWidget*> NoteDocument::buildBlockList(QWidget* parent) const {
    return buildNoteBlockViews(_blocks, _dropCap, _onToggleTask, _opener, parent);
}

void NoteDocument::rebuild() {
    for (QWidget* old : std::as_const(_views)) {
        _column->removeWidget(old);
        // Deletion waits for the event loop, so without this the old views would stay on screen
        // beside the new ones.
        old->hide();
        old->deleteLater();
    }
    _views = buildBlockList(this);
    // Inserting from index 0 keeps the constructor's stretch last: three views take 0, 1 and 2,
    // and the stretch moves to 3.
    int position = 0;
    for (QWidget* view : std::as_const(_views)) _column->insertWidget(position++, view);
}

}  // namespace vellis
