#pragma once

#include "ui/widgets/note/NoteCardPainter.h"

#include <QList>
#include <QString>

namespace vellis {

// One row of the library's or a notebook level's list, in plain values: what the delegate paints
// and what a tap means.
struct ShelfRow {
    enum class Kind {
        spacer,    // empty room of `height` pixels
        note,      // a note card
        entry,     // icon, label, count and chevron (a notebook, a folder, "All Notes")
        heading,   // a small muted heading
        emptyHint  // the centred message of an empty list
    };
    Kind kind = Kind::spacer;
    QString key;  // stable across reloads: the rows that stay keep their place and scroll
    QString icon;
    QString label;
    QString count;
    NoteCardContent card;
    bool draggable = false;  // shows the drag handle instead of the chevron
    int height = 0;          // spacers only

    bool operator==(const ShelfRow&) const = default;
};

}  // namespace vellis
