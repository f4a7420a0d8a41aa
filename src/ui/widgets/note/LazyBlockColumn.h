#pragma once

#include "ui/widgets/SelectableText.h"
#include "ui/widgets/note/NoteDocument.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractScrollArea;

namespace vellis {

// A note body in one column whose block views are built only near the part a scroll area shows,
// and the rest as they come into sight; once built, a view stays. Blocks without a view take an
// estimated height (from their text's length and the width), replaced by the measured one when
// built. A selection area around it selects and copies every block, built or not. Like
// NoteDocument, it never writes: a tapped task goes to the callback.
class LazyBlockColumn : public QWidget, public SelectableTextRun {
    Q_OBJECT
public:
    // How far above and below the visible part views are built ahead.
    static constexpr int kBuildMargin = 600;

    LazyBlockColumn(const QList<NoteBlock>& blocks, bool dropCap, TaskToggle onToggleTask = {},
                    std::shared_ptr<UrlOpener> opener = UrlOpener::system(), QWidget* parent = nullptr);

    // Builds views for what the scroll area (an ancestor's) shows as it scrolls and resizes;
    // without one, every block counts as shown.
    void followScrolling(QAbstractScrollArea* scroll);
    // Takes the heights an earlier column measured for the same blocks, so that a refresh of the
    // same note keeps the column's height, and with it the scroll position.
    void adoptHeights(const LazyBlockColumn& previous);

    int blockCount() const { return int(_slots.size()); }
    int builtCount() const { return int(_built.size()); }
    // The block's view, or null until built.
    QWidget* blockView(int index) const { return _slots[index].view; }
    // Where the block starts in this widget, estimated while it has no view.
    int blockTop(int index) const { return _tops[index]; }
    // The block at a height in this widget (the first or last beyond the ends).
    int blockAt(int y) const { return slotAt(y); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int selectableCount() const override { return int(_selectable.size()); }
    QString selectableTextAt(int index) const override;
    SelectableText* selectableViewAt(int index) const override;
    QRect selectableFrameAt(int index) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slot {
        BlockPlan plan;
        QWidget* view = nullptr;
        SelectableText* text = nullptr;  // inside `view`
        int knownWidth = -1;             // the width `knownHeight` was measured at
        int knownHeight = 0;
    };

    // What an estimate needs of the theme, read once per pass.
    struct Metrics {
        double charWidth = 7;
        double bodyLine = 20;
        double codeLine = 20;
    };
    Metrics metrics() const;
    int heightAt(const Slot& slot, int width, const Metrics& metrics) const;
    int estimatedHeight(const BlockPlan& plan, int width, const Metrics& metrics) const;
    // Heights of every block at the current width, and where each starts.
    void remeasure();
    int slotAt(int y) const;
    void build(int index);
    void revealVisible();
    void placeViews();
    QRect visibleArea() const;
    // Scrolls by what the blocks above the view grew, once the scroll range allows it.
    void applyPendingShift();

    QList<Slot> _slots;
    QList<int> _tops;        // one more than the blocks: the last is the total height
    QList<int> _built;       // slot indexes with a view, in build order
    QList<int> _selectable;  // slot indexes of the blocks with selectable text
    TaskToggle _onToggleTask;
    std::shared_ptr<UrlOpener> _opener;
    QPointer<QAbstractScrollArea> _scroll;
    bool _revealing = false;
    int _pendingShift = 0;
};

}  // namespace vellis
