#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteRows.h"

namespace vellis {

QCoro::Task<> NoteRepository::snapshotNote(QString noteId) {
    return write([=, this](CrdtExecutor& tx) { storeSnapshot(tx, noteId); });
}

QCoro::Task<QList<NoteVersion>> NoteRepository::getNoteVersions(QString noteId) {
    return read([this, noteId] {
        QList<NoteVersion> versions;
        for (const SqlRow& row :
             _crdt.query(QStringLiteral("SELECT * FROM note_versions WHERE note_id = ?1 AND "
                                        "is_deleted = 0 ORDER BY created_at DESC"),
                         {noteId})) {
            versions.append(noterows::buildVersion(row));
        }
        return versions;
    });
}

QCoro::Task<> NoteRepository::restoreNoteVersion(QString noteId, QString versionId) {
    return write([=, this](CrdtExecutor& tx) {
        // A version id from another note must never overwrite this one.
        const auto rows = _crdt.query(
            QStringLiteral("SELECT * FROM note_versions WHERE id = ?1 AND note_id = ?2 AND is_deleted = 0"),
            {versionId, noteId});
        if (rows.empty()) return;
        // A trashed or missing note is left alone whole, alternate generation included.
        if (!loadNote(noteId)) return;
        const NoteVersion version = noterows::buildVersion(rows.front());

        storeSnapshot(tx, noteId);
        NoteUpdate update;
        update.title = version.title;
        update.style = version.style;
        update.summary = version.summary;
        update.blocks = version.blocks;
        update.altGeneration = version.altGeneration;
        update.rawTranscript = version.rawTranscript;
        applyUpdate(tx, noteId, update);
        if (!version.altGeneration) {
            tx.execute(QStringLiteral("UPDATE notes SET alt_generation = NULL WHERE id = ?1"), {noteId});
        }
    });
}

QCoro::Task<> NoteRepository::clearNoteVersions(QString noteId) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("DELETE FROM note_versions WHERE note_id = ?1 AND is_deleted = 0"),
                   {noteId});
    });
}

}  // namespace vellis
