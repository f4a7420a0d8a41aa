#pragma once

#include "ui/widgets/ListRoles.h"

namespace vellis {

// What a shelf row is painted as.
enum class ShelfRowKind : int {
    note,   // a note card: title, preview, date and pin
    entry,  // icon, label, count and chevron: a notebook, a folder, "All Notes"
    // Rows of the hand-built shelf only, until its screens read the store's models: the view
    // draws room, headings and hints itself (decorations, bottom room, ShelfHint).
    spacer,     // empty room of Qt::SizeHintRole's height
    heading,    // a small muted heading
    emptyHint,  // the centred message of an empty list
};

// The roles a shelf row is painted from, beside the list roles (primary text = a note's title or
// an entry's label; secondary = a note's preview; trailing = a note's date or an entry's count).
// How a row behaves comes from its flags: without Qt::ItemIsEnabled it is inert (no press, no
// keyboard stop), with Qt::ItemIsDragEnabled it shows the drag handle and is reordered by it.
enum ShelfRole : int {
    RowKindRole = KeyRole + 1,  // ShelfRowKind; a row without it takes its section's kind
    IconRole,                   // an entry's icon document (VellisIcons); else its section's icon
    PinnedRole,                 // bool: the pin mark before a note's date
    SectionRole,                // int: which of a SectionedListModel's sources the row comes from
};

}  // namespace vellis
