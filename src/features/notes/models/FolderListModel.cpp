/*
 * Lists one notebook's folders by giving the base model a loader for that notebook id and a name
 * for each row.
 */
#include "features/notes/models/FolderListModel.h"

#include "core/data/notes/NoteReadTables.h"

namespace vellis {

FolderListModel::FolderListModel(std::shared_ptr<OpenNoteStore> store, QString notebookId, QObject* parent)
    : RepositoryListModel(std::move(store), notereads::folderList(), parent),
      _notebookId(std::move(notebookId)) {
    setLoad(
        [id = _notebookId](OpenNoteStore& store) { return store.repositories.notebooks->getFolders(id); });
}

QVariant FolderListModel::present(const Folder& folder, int role) const {
    // Other roles get an invalid QVariant, meaning no data.
    return role == PrimaryTextRole ? QVariant(folder.name) : QVariant();
}

}  // namespace vellis
