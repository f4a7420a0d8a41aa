#pragma once

#include "core/data/model/NoteSort.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace vellis {

struct SheetMenuItem;

// The sort menu of a list: "Date created", "Last modified", "Title", "Manual order", the current
// one selected; the current one of the first three shows its direction, "Manual order" the pen
// when it is current and `manualEditable`.
QList<SheetMenuItem> listSortMenuItems(NoteSortOrder current, bool manualEditable,
                                       std::function<void(NoteSort)> onPick);
QCoro::Task<> showListSortMenu(QWidget* anchor, NoteSortOrder current, bool manualEditable,
                               std::function<void(NoteSort)> onPick);

// The preset menu of a reordering: the dates newest first, the title from A to Z. onPick gets the
// sort and its direction.
QList<SheetMenuItem> presetMenuItems(std::function<void(NoteSortOrder)> onPick);
QCoro::Task<> showPresetMenu(QWidget* anchor, std::function<void(NoteSortOrder)> onPick);

}  // namespace vellis
