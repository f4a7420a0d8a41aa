/*
 * Keeps a notebook id and a sort order and hands the base model a paged reader built from both; a
 * new sort order means a new reader.
 */
#include "features/notes/models/NoteListModel.h"

#include "core/data/notes/NoteReadTables.h"

namespace vellis {

NoteListModel::NoteListModel(std::shared_ptr<OpenNoteStore> store, QString notebookId, NoteSortOrder sort,
                             QObject* parent, int pageSize)
    : NoteRowsModel(std::move(store), notereads::noteList(), parent),
      _notebookId(std::move(notebookId)),
      _sort(sort),
      _pageSize(pageSize) {
    load();
}

void NoteListModel::setSortOrder(NoteSortOrder sort) {
    // Choosing the current order again costs no read.
    if (sort == _sort) return;
    _sort = sort;
    load();
}

void NoteListModel::load() {
    // The reader holds copies, so a changed _sort takes effect only through another load().
    setPagedLoad(
        [id = _notebookId, sort = _sort](OpenNoteStore& store, int offset, int limit) {
            NoteRepository& notes = *store.repositories.notes;
            if (id == allNotes) return notes.getAllNotesPage(sort.ascending, sort.sort, offset, limit);
            return notes.getNotesInNotebookPage(id, sort.ascending, sort.sort, offset, limit);
        },
        _pageSize);
}

}  // namespace vellis
