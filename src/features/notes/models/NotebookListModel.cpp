#include "features/notes/models/NotebookListModel.h"

#include "core/data/notes/NoteReadTables.h"

namespace vellis {

NotebookListModel::NotebookListModel(std::shared_ptr<OpenNoteStore> store, Shelf shelf, NoteSortOrder sort,
                                     QObject* parent)
    : RepositoryListModel(std::move(store), notereads::notebookList(), parent), _shelf(shelf), _sort(sort) {
    load();
}

void NotebookListModel::setSortOrder(NoteSortOrder sort) {
    if (sort == _sort) return;
    _sort = sort;
    if (_shelf == Shelf::library) load();
}

QVariant NotebookListModel::present(const Notebook& notebook, int role) const {
    switch (role) {
        case PrimaryTextRole:
            return notebook.name;
        case TrailingTextRole:
            return QString::number(notebook.noteCount);
        default:
            return {};
    }
}

void NotebookListModel::load() {
    if (_shelf == Shelf::trash) {
        setLoad([](OpenNoteStore& store) { return store.repositories.trash->getTrashedNotebooks(); });
        return;
    }
    setLoad([sort = _sort](OpenNoteStore& store) {
        return store.repositories.notebooks->getNotebooks(sort.ascending, sort.sort);
    });
}

}  // namespace vellis
