#include "core/data/model/NoteBlock.h"
#include "core/data/notes/NotePreview.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/TreeSqlArgs.h"

namespace vellis {

QCoro::Task<std::optional<Note>> NoteRepository::getNote(QString id) {
    return read([this, id] { return loadNote(id); });
}

QCoro::Task<QList<Note>> NoteRepository::getAllNotes(bool ascending, NoteSort sort) {
    return read([this, ascending, sort] {
        return loadNoteList(noterows::kVisible, {}, noterows::noteOrderBy(sort, ascending));
    });
}

QCoro::Task<QList<Note>> NoteRepository::getNotesInNotebook(QString notebookId, bool ascending,
                                                            NoteSort sort) {
    return read([this, notebookId, ascending, sort] {
        return loadNoteList(QStringLiteral("notes.notebook_id = ?1 AND ") + noterows::kInLiveFolder,
                            {notebookId}, noterows::noteOrderBy(sort, ascending));
    });
}

QCoro::Task<int> NoteRepository::getAllNotesCount() {
    return read([this] {
        return int(crdt().query(noterows::kVisibleNoteCount).front().integer(QStringLiteral("count")));
    });
}

QCoro::Task<double> NoteRepository::nextNotePosition() {
    return read([this] { return loadNextPosition(QStringLiteral("notes")); });
}

QCoro::Task<QString> NoteRepository::createNote(QString notebookId, std::optional<QString> folderId,
                                                QString title, NoteStyle style, QList<NoteBlock> blocks,
                                                NewNoteOptions options) {
    return write([=, this](CrdtExecutor& tx) {
        return insertNote(tx, notebookId, folderId, title, style, blocks, options);
    });
}

QCoro::Task<QString> NoteRepository::createImportedNote(ImportedNote note) {
    NewNoteOptions options;
    options.position = note.position;
    return createNote(note.notebookId, note.folderId, note.title, note.style, note.blocks, options);
}

QCoro::Task<> NoteRepository::updateNote(QString id, NoteUpdate update) {
    return write([=, this](CrdtExecutor& tx) { applyUpdate(tx, id, update); });
}

QCoro::Task<> NoteRepository::toggleTaskBlock(QString noteId, QString blockId, bool checked) {
    return write([=, this](CrdtExecutor& tx) {
        const auto block = crdt().query(
            QStringLiteral("SELECT text FROM note_blocks WHERE id = ?1 AND note_id = ?2 AND is_deleted = 0"),
            {blockId, noteId});
        if (block.empty()) return;
        tx.execute(QStringLiteral("UPDATE note_blocks SET text = ?1 WHERE id = ?2 AND note_id = ?3"),
                   {NoteBlock::setTaskChecked(block.front().text(QStringLiteral("text")), checked), blockId,
                    noteId});

        const auto note = crdt().query(QStringLiteral("SELECT title FROM notes WHERE id = ?1"), {noteId});
        if (note.empty()) return;
        const QList<NoteBlock> blocks = loadBlocks(noteId);
        tx.execute(QStringLiteral("UPDATE notes SET preview = ?1, updated_at = ?2 WHERE id = ?3"),
                   {notePreview(blocks), nowMs(), noteId});
        writeFtsRow(tx, noteId, note.front().text(QStringLiteral("title")), blocks);
    });
}

QCoro::Task<> NoteRepository::setPinned(QString id, bool pinned) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET pinned = ?1 WHERE id = ?2"),
                   {qint64(pinned ? 1 : 0), id});
    });
}

QCoro::Task<> NoteRepository::setNoteOrder(QStringList ids) {
    return write([=](CrdtExecutor& tx) {
        for (qsizetype i = 0; i < ids.size(); ++i) {
            tx.execute(QStringLiteral("UPDATE notes SET position = ?1 WHERE id = ?2"),
                       {noterows::kPositionStep * double(i + 1), ids.at(i)});
        }
    });
}

QCoro::Task<> NoteRepository::moveNote(QString id, QString notebookId, std::optional<QString> folderId) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET notebook_id = ?1, folder_id = ?2 WHERE id = ?3"),
                   {notebookId, treesql::textOrNull(folderId), id});
    });
}

QCoro::Task<> NoteRepository::clearAltGeneration(QString id) {
    return write([=](CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET alt_generation = NULL WHERE id = ?1"), {id});
    });
}

}  // namespace vellis
