#include "features/notes/models/NoteVersionsModel.h"

#include "core/data/notes/NoteReadTables.h"

namespace vellis {

NoteVersionsModel::NoteVersionsModel(std::shared_ptr<OpenNoteStore> store, QString noteId, QObject* parent)
    : RepositoryListModel(std::move(store), notereads::noteVersions(), parent), _noteId(std::move(noteId)) {
    setLoad(
        [id = _noteId](OpenNoteStore& store) { return store.repositories.versions->getNoteVersions(id); });
}

QVariant NoteVersionsModel::present(const NoteVersion& version, int role) const {
    return role == PrimaryTextRole ? QVariant(version.title) : QVariant();
}

}  // namespace vellis
