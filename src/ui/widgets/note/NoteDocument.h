#pragma once

#include "core/data/model/NoteBlock.h"
#include "ui/widgets/UrlOpener.h"
#include "ui/widgets/note/NoteBlockPlan.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace vellis {

// Called with a task's block id and the opposite of the state it showed when tapped.
using TaskToggle = std::function<void(const QString& blockId, bool ticked)>;

// The read-only view of a note body: one view per block, in block order, in a column. It never
// writes: a tapped task hands its new state to the host, and shows it only when the host gives
// new blocks. Without a task callback the boxes are drawn but inert. Each block is a widget of
// its own, so a change repaints only that block. Selection and copying belong to a
// TextSelectionArea that the host puts around it.
class NoteDocument : public QWidget {
    Q_OBJECT
public:
    NoteDocument(const QList<NoteBlock>& blocks, bool dropCap, TaskToggle onToggleTask = {},
                 std::shared_ptr<UrlOpener> opener = UrlOpener::system(), QWidget* parent = nullptr);

    const QList<NoteBlock>& blocks() const { return _blocks; }
    bool dropCap() const { return _dropCap; }

    // Shows new blocks; the views of the old ones are released after the current event, so a task
    // callback may call this from inside the tap.
    void setBlocks(const QList<NoteBlock>& blocks);

    // The same block views, with `parent` and outside any column, for a host that places them
    // in a list of its own.
    QList<QWidget*> buildBlockList(QWidget* parent) const;

    // The views now in the column, in block order.
    QList<QWidget*> blockViews() const { return _views; }

private:
    void rebuild();

    QList<NoteBlock> _blocks;
    bool _dropCap;
    TaskToggle _onToggleTask;
    std::shared_ptr<UrlOpener> _opener;
    QVBoxLayout* _column;
    QList<QWidget*> _views;
};

// The view of one planned block, made with `parent`.
QWidget* buildNoteBlockView(const BlockPlan& plan, const TaskToggle& onToggleTask,
                            const std::shared_ptr<UrlOpener>& opener, QWidget* parent);

// The block views of a note body, in block order, each made with `parent`.
QList<QWidget*> buildNoteBlockViews(const QList<NoteBlock>& blocks, bool dropCap,
                                    const TaskToggle& onToggleTask, const std::shared_ptr<UrlOpener>& opener,
                                    QWidget* parent);

}  // namespace vellis
