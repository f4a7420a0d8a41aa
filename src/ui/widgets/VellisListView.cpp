#include "ui/widgets/VellisListView.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/VellisListDelegate.h"

#include <QScrollBar>

namespace vellis {

VellisListView::VellisListView(QWidget* parent) : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewport()->setAttribute(Qt::WA_Hover);
    setItemDelegate(new VellisListDelegate(VellisListDelegate::Lines::one, this));
    connect(&Theme::instance(), &Theme::changed, this, &VellisListView::applyTheme);
    applyTheme();
}

void VellisListView::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* previous = this->model()) disconnect(previous, nullptr, this, nullptr);
    QListView::setModel(model);
    if (!model) return;
    // The "done" signals are connected after the view's own handlers, so the rows are laid out
    // anew when these run. Removals are caught in rowsAboutToBeRemoved, before the view lets go
    // of the rows.
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &VellisListView::keepTopRow);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &VellisListView::keepTopRow);
    for (auto done : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, done, this, &VellisListView::restoreTopRow);
    connect(model, &QAbstractItemModel::layoutChanged, this, &VellisListView::restoreTopRow);
}

void VellisListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    keepTopRow();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void VellisListView::applyTheme() {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colors(this).paper);
    setPalette(colours);
    // The row height follows the text scale.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void VellisListView::keepTopRow() {
    _atTop = verticalScrollBar()->value() == 0;
    _topRow = indexAt(QPoint(viewport()->width() / 2, 0));
    _topRowOffset = _topRow.isValid() ? visualRect(_topRow).top() : 0;
}

void VellisListView::restoreTopRow() {
    executeDelayedItemsLayout();
    QScrollBar* bar = verticalScrollBar();
    if (_atTop) {
        bar->setValue(0);
        return;
    }
    if (!_topRow.isValid()) return;
    if (placeTopRow()) return;
    // A batched layout places its first rows now and the others later, and scrolls only as far as
    // the rows placed: the row to keep on top, or the rows below it, may not be there yet.
    if (layoutMode() != Batched) return;
    setLayoutMode(SinglePass);
    doItemsLayout();
    setLayoutMode(Batched);
    placeTopRow();
}

bool VellisListView::placeTopRow() {
    const QRect rect = visualRect(_topRow);
    if (!rect.isValid()) return false;
    QScrollBar* bar = verticalScrollBar();
    const int wanted = bar->value() + rect.top() - _topRowOffset;
    bar->setValue(wanted);
    return bar->value() == wanted;
}

}  // namespace vellis
