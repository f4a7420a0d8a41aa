#pragma once

#include "core/data/model/Note.h"
#include "features/notes/models/RepositoryListModel.h"

namespace vellis {

// Notes in list form, one row each: the title, the preview below it and the list time at the
// right end, keyed by note id. The lists of notes (a notebook's, search results, the trash) differ
// only in what they read.
class NoteRowsModel : public RepositoryListModel<Note> {
protected:
    using RepositoryListModel<Note>::RepositoryListModel;

private:
    QString keyOf(const Note& note) const override { return note.id; }
    QVariant present(const Note& note, int role) const override;
};

}  // namespace vellis
