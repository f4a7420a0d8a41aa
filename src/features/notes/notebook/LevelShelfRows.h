#pragma once

#include "features/notes/notebook/LevelRows.h"
#include "features/notes/shelf/ShelfRow.h"

#include <QList>

namespace vellis {

// A level's rows as the list paints them: the room above the first row, the folder rows, note
// cards (with drag handles while reordering), the empty hint, and the room below the last row.
QList<ShelfRow> levelShelfRows(const QList<LevelRow>& rows, bool manual, int bottomRoom);

}  // namespace vellis
