#include "features/notes/models/TrashModels.h"

#include "core/data/notes/NoteReadTables.h"

namespace vellis {

TrashedNotesModel::TrashedNotesModel(std::shared_ptr<OpenNoteStore> store, QObject* parent)
    : NoteRowsModel(std::move(store), notereads::trash(), parent) {
    setLoad([](OpenNoteStore& store) { return store.repositories.trash->getTrash(); });
}

TrashedFoldersModel::TrashedFoldersModel(std::shared_ptr<OpenNoteStore> store, QObject* parent)
    : RepositoryListModel(std::move(store), notereads::trashedFolders(), parent) {
    setLoad([](OpenNoteStore& store) { return store.repositories.trash->getTrashedFolders(); });
}

QVariant TrashedFoldersModel::present(const TrashedFolder& trashed, int role) const {
    switch (role) {
        case PrimaryTextRole:
            return trashed.folder.name;
        case TrailingTextRole:
            return QString::number(trashed.noteCount);
        default:
            return {};
    }
}

}  // namespace vellis
