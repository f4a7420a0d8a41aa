#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/NoteTables.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/TreeSqlArgs.h"

namespace vellis {

QCoro::Task<QList<Note>> NoteRepository::notesNeedingAudioBackup() {
    return read([this] {
        return loadNoteList(
            noterows::kVisible +
                QStringLiteral(" AND notes.audio_path IS NOT NULL AND notes.audio_backup_id IS NULL"),
            {}, QStringLiteral("created_at DESC"));
    });
}

QCoro::Task<> NoteRepository::setAudioBackup(QString noteId, QString backupId, qint64 bytes) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(
            QStringLiteral("UPDATE notes SET audio_backup_id = ?1, audio_backup_bytes = ?2 WHERE id = ?3"),
            {backupId, bytes, noteId});
    });
}

QCoro::Task<> NoteRepository::clearAudioBackup(QString noteId) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(QStringLiteral(
                       "UPDATE notes SET audio_backup_id = NULL, audio_backup_bytes = NULL WHERE id = ?1"),
                   {noteId});
    });
}

QCoro::Task<> NoteRepository::deleteNoteAudio(QString noteId) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(
            QStringLiteral("UPDATE notes SET audio_path = NULL, audio_duration_ms = NULL WHERE id = ?1"),
            {noteId});
    });
}

QCoro::Task<bool> NoteRepository::isNoteTombstoned(QString noteId) {
    return read([=, this] {
        const auto rows =
            crdt().query(QStringLiteral("SELECT is_deleted FROM notes WHERE id = ?1"), {noteId});
        return !rows.empty() && rows.front().integer(QStringLiteral("is_deleted")) != 0;
    });
}

QCoro::Task<> NoteRepository::pruneDeadPendingNotes() {
    return _database.run([this](SqlCrdt& store) {
        // Only this device's placeholders: a pending note from another device may be a recording
        // still in progress there.
        const QStringList dead = treesql::ids(store.query(
            QStringLiteral("SELECT id FROM notes WHERE pending = 1 AND is_deleted = 0 AND deleted_at IS NULL "
                           "AND audio_path IS NULL AND audio_backup_id IS NULL "
                           "AND (raw_transcript IS NULL OR TRIM(raw_transcript) = '') AND node_id = ?1"),
            {store.nodeId()}));
        // One transaction per note, so a note that cannot go stays whole and the rest still go.
        for (const QString& id : dead) {
            try {
                store.transaction([&](CrdtExecutor& tx) { purgeNotes(tx, {id}); });
            } catch (const std::exception&) {
            }
        }
    });
}

QCoro::Task<> NoteRepository::ensureSeeded() {
    return write([this](CrdtExecutor& tx) { seedIfEmpty(tx); });
}

QCoro::Task<> NoteRepository::resetToDefaultState() {
    return writeUnannounced(notetables::all(), [this](CrdtExecutor& tx) {
        // Straight on the connection: no tombstones, so nothing of the erased library is ever sent.
        for (const char* table :
             {"notes_fts", "note_versions", "note_blocks", "notes", "folders", "notebooks"}) {
            SqliteStatement::execute(crdt().db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        }
        seedIfEmpty(tx);
    });
}

}  // namespace vellis
