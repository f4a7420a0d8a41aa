#include "features/notes/models/NoteListModel.h"

#include "core/data/notes/NoteReadTables.h"

namespace vellis {

NoteListModel::NoteListModel(std::shared_ptr<OpenNoteStore> store, QString notebookId, NoteSortOrder sort,
                             QObject* parent)
    : NoteRowsModel(std::move(store), notereads::noteList(), parent),
      _notebookId(std::move(notebookId)),
      _sort(sort) {
    load();
}

void NoteListModel::setSortOrder(NoteSortOrder sort) {
    if (sort == _sort) return;
    _sort = sort;
    load();
}

void NoteListModel::load() {
    setLoad([id = _notebookId, sort = _sort](NoteRepository& repository) {
        if (id == allNotes) return repository.getAllNotes(sort.ascending, sort.sort);
        return repository.getNotesInNotebook(id, sort.ascending, sort.sort);
    });
}

}  // namespace vellis
