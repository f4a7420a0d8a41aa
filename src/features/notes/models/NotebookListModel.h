#pragma once

#include "core/data/model/NoteSort.h"
#include "core/data/model/Notebook.h"
#include "features/notes/models/RepositoryListModel.h"

namespace vellis {

// Notebooks, one row each: the name with the count of its listed notes at the right end, keyed by
// notebook id. The library's list reads the live notebooks in the chosen sort; the trash's reads
// the trashed ones, most recently trashed first.
class NotebookListModel final : public RepositoryListModel<Notebook> {
public:
    enum class Shelf { library, trash };

    explicit NotebookListModel(std::shared_ptr<OpenNoteStore> store, Shelf shelf = Shelf::library,
                               NoteSortOrder sort = {NoteSort::manual, true}, QObject* parent = nullptr);

    const NoteSortOrder& sortOrder() const { return _sort; }
    // The library's order; the trash keeps its own.
    void setSortOrder(NoteSortOrder sort);

private:
    QString keyOf(const Notebook& notebook) const override { return notebook.id; }
    QVariant present(const Notebook& notebook, int role) const override;
    void load();

    Shelf _shelf;
    NoteSortOrder _sort;
};

}  // namespace vellis
