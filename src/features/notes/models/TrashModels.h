#pragma once

#include "core/data/notes/TrashedFolder.h"
#include "features/notes/models/NoteRowsModel.h"
#include "features/notes/models/RepositoryListModel.h"

namespace vellis {

// The notes sent to the trash themselves, most recently trashed first. (The trashed notebooks are
// a NotebookListModel of the trash shelf.)
class TrashedNotesModel final : public NoteRowsModel {
public:
    explicit TrashedNotesModel(std::shared_ptr<OpenNoteStore> store, QObject* parent = nullptr);
};

// The top-most trashed folders of notebooks outside the trash, most recently trashed first: one row
// each, the name with the count of notes below it at the right end, keyed by folder id.
class TrashedFoldersModel final : public RepositoryListModel<TrashedFolder> {
public:
    explicit TrashedFoldersModel(std::shared_ptr<OpenNoteStore> store, QObject* parent = nullptr);

private:
    QString keyOf(const TrashedFolder& trashed) const override { return trashed.folder.id; }
    QVariant present(const TrashedFolder& trashed, int role) const override;
};

}  // namespace vellis
