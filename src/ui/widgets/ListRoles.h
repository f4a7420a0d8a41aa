#pragma once

#include <Qt>

namespace vellis {

// The roles the kit's list rows show. List models fill them; a row is painted from them alone.
enum ListRole : int {
    PrimaryTextRole = Qt::DisplayRole,     // the row's title
    SecondaryTextRole = Qt::UserRole + 1,  // a second, muted line: a preview, a place
    TrailingTextRole,                      // muted text at the right end: a time, a count
    KeyRole,                               // the row's stable id; painted nowhere
};

}  // namespace vellis
