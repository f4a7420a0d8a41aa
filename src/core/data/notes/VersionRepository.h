#pragma once

#include "core/data/model/NoteVersion.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

class NoteStoreCore;

// The stored versions of a note: keeping one before a change that rewrites it, listing them and
// bringing one back.
//
// Runs on the note store's one database worker like every class of the store (see
// NoteRepository): one job per operation, one transaction per write, database errors reach the
// caller, a missing note or version changes nothing.
class VersionRepository {
public:
    // Made by NoteRepositories, over the store's shared core.
    explicit VersionRepository(std::shared_ptr<NoteStoreCore> core);

    // Stores the note's state as a version unless it has no blocks or the newest version equals it.
    QCoro::Task<> snapshotNote(QString noteId);
    // Newest first.
    QCoro::Task<QList<NoteVersion>> getNoteVersions(QString noteId);
    // Stores the current state as a version, then writes the version's content into the note.
    // Only a version of that very note is restored.
    QCoro::Task<> restoreNoteVersion(QString noteId, QString versionId);
    QCoro::Task<> clearNoteVersions(QString noteId);

private:
    std::shared_ptr<NoteStoreCore> _core;
};

}  // namespace vellis
