#pragma once

#include <QStringList>

#include <optional>
#include <utility>

namespace vellis::manualorder {

// A drag among the shown rows of a reordering, turned into the move of the working order that
// puts the dragged id in the same place among the shown ids. The working order may hold ids whose
// item is gone (not shown); they keep their place. `to` is the dragged row's index in the shown
// list after the move. Nothing when the drag changes nothing or does not fit the lists.
std::optional<std::pair<int, int>> idsMove(const QStringList& ids, const QStringList& shown, int from,
                                           int to);

// A Qt-style drop slot (counted before the dragged row is taken out) as the index after the move.
inline int indexAfterMove(int from, int slot) {
    return slot > from ? slot - 1 : slot;
}

// The lifted row's scale: 1 + 0.03 × easeInOut(t), t from 0 (resting) to 1 (lifted).
double liftScale(double t);

}  // namespace vellis::manualorder
