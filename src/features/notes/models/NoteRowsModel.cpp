#include "features/notes/models/NoteRowsModel.h"

namespace vellis {

QVariant NoteRowsModel::present(const Note& note, int role) const {
    switch (role) {
        case PrimaryTextRole:
            return note.title;
        case SecondaryTextRole:
            return note.preview;
        case TrailingTextRole:
            return note.listTime;
        default:
            return {};
    }
}

}  // namespace vellis
