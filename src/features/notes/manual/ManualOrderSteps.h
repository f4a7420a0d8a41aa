#pragma once

#include "base/framework/ManualEditController.h"
#include "features/notes/providers/SortController.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>

namespace vellis {

// Writes the working order (positions 1000, 2000, … in one transaction).
using OrderWrite = std::function<QCoro::Task<>(QStringList ids)>;

// Done of a reordering: write the working order, then set the list's sort to manual ascending,
// then end the reordering. A failed write throws before the sort or the reordering change, so
// the bar stays and the person can try again or cancel. Works on the container's entries, so it
// finishes even when the screen has gone.
QCoro::Task<> confirmManualOrder(std::shared_ptr<ManualEditController> edit,
                                 std::shared_ptr<SortController> sort, OrderWrite write);

// A preset of a reordering: the ids read in the preset's order replace the working order;
// nothing is stored and the list's sort stays.
QCoro::Task<> reseedManualOrder(std::shared_ptr<ManualEditController> edit,
                                std::function<QCoro::Task<QStringList>()> read);

}  // namespace vellis
