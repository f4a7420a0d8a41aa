/*
 * Keeps, lists, restores and clears the stored versions of a note as jobs on the shared core. A
 * restore first stores the present content as a version and then writes the chosen one through the
 * ordinary note update, so it can itself be undone. Rows with is_deleted = 1 are passed over
 * throughout.
 */
#include "core/data/notes/VersionRepository.h"

#include "core/data/notes/NoteRows.h"
#include "core/data/notes/NoteStoreCore.h"

namespace vellis {

VersionRepository::VersionRepository(std::shared_ptr<NoteStoreCore> core) : _core(std::move(core)) {}

QCoro::Task<> VersionRepository::snapshotNote(QString noteId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) { core.storeSnapshot(tx, noteId); });
}

QCoro::Task<QList<NoteVersion>> VersionRepository::getNoteVersions(QString noteId) {
    return _core->read([noteId](NoteStoreCore& core) {
        QList<NoteVersion> versions;
        for (const SqlRow& row :
             core.crdt().query(QStringLiteral("SELECT * FROM note_versions WHERE note_id = ?1 AND "
                                              "is_deleted = 0 ORDER BY created_at DESC"),
                               {noteId})) {
            versions.append(noterows::buildVersion(row));
        }
        return versions;
    });
}

QCoro::Task<> VersionRepository::restoreNoteVersion(QString noteId, QString versionId) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        // A version id from another note must never overwrite this one.
        const auto rows = core.crdt().query(
            QStringLiteral("SELECT * FROM note_versions WHERE id = ?1 AND note_id = ?2 AND is_deleted = 0"),
            {versionId, noteId});
        // An unknown, cleared or foreign version ends the job before anything is written, and
        // front() below needs a row.
        if (rows.empty()) return;
        // A trashed or missing note is left alone whole, alternate generation included.
        if (!core.loadNote(noteId)) return;
        const NoteVersion version = noterows::buildVersion(rows.front());

        // This must come before the update; afterwards it would store the restored content and the
        // present one would be lost.
        core.storeSnapshot(tx, noteId);
        NoteUpdate update;
        update.title = version.title;
        update.style = version.style;
        update.summary = version.summary;
        update.blocks = version.blocks;
        update.altGeneration = version.altGeneration;
        update.rawTranscript = version.rawTranscript;
        core.applyUpdate(tx, noteId, update);
        // A version without an alternate generation must leave the note without one. The column is
        // cleared by its own statement, so that a newer alternate does not stay beside the
        // restored older blocks.
        if (!version.altGeneration) {
            tx.execute(QStringLiteral("UPDATE notes SET alt_generation = NULL WHERE id = ?1"), {noteId});
        }
    });
}

QCoro::Task<> VersionRepository::clearNoteVersions(QString noteId) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("DELETE FROM note_versions WHERE note_id = ?1 AND is_deleted = 0"),
                   {noteId});
    });
}

}  // namespace vellis
