#include "core/data/notes/NoteRepository.h"

#include "core/data/model/NoteBlock.h"
#include "core/data/notes/NotePreview.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/NoteStoreCore.h"
#include "core/data/notes/TreeSqlArgs.h"

namespace vellis {

NoteRepository::NoteRepository(std::shared_ptr<NoteStoreCore> core) : _core(std::move(core)) {}

QCoro::Task<std::optional<Note>> NoteRepository::getNote(QString id) {
    return _core->read([id](NoteStoreCore& core) { return core.loadNote(id); });
}

QCoro::Task<QList<Note>> NoteRepository::getAllNotes(bool ascending, NoteSort sort) {
    return _core->read([ascending, sort](NoteStoreCore& core) {
        return core.loadNoteList(noterows::kVisible, {}, noterows::noteOrderBy(sort, ascending));
    });
}

QCoro::Task<QList<Note>> NoteRepository::getNotesInNotebook(QString notebookId, bool ascending,
                                                            NoteSort sort) {
    return _core->read([notebookId, ascending, sort](NoteStoreCore& core) {
        return core.loadNoteList(QStringLiteral("notes.notebook_id = ?1 AND ") + noterows::kInLiveFolder,
                                 {notebookId}, noterows::noteOrderBy(sort, ascending));
    });
}

QCoro::Task<QList<Note>> NoteRepository::getAllNotesPage(bool ascending, NoteSort sort, int offset,
                                                         int limit) {
    return _core->read([=](NoteStoreCore& core) {
        return core.loadNotePage(noterows::kVisible, {}, sort, ascending, offset, limit);
    });
}

QCoro::Task<QList<Note>> NoteRepository::getNotesInNotebookPage(QString notebookId, bool ascending,
                                                                NoteSort sort, int offset, int limit) {
    return _core->read([=](NoteStoreCore& core) {
        return core.loadNotePage(QStringLiteral("notes.notebook_id = ?1 AND ") + noterows::kInLiveFolder,
                                 {notebookId}, sort, ascending, offset, limit);
    });
}

QCoro::Task<int> NoteRepository::getAllNotesCount() {
    return _core->read([](NoteStoreCore& core) {
        return int(core.crdt().query(noterows::kVisibleNoteCount).front().integer(QStringLiteral("count")));
    });
}

QCoro::Task<double> NoteRepository::nextNotePosition() {
    return _core->read([](NoteStoreCore& core) { return core.loadNextPosition(QStringLiteral("notes")); });
}

QCoro::Task<QString> NoteRepository::createNote(QString notebookId, std::optional<QString> folderId,
                                                QString title, NoteStyle style, QList<NoteBlock> blocks,
                                                NewNoteOptions options) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        return core.insertNote(tx, notebookId, folderId, title, style, blocks, options);
    });
}

QCoro::Task<QString> NoteRepository::createImportedNote(ImportedNote note) {
    NewNoteOptions options;
    options.position = note.position;
    return createNote(note.notebookId, note.folderId, note.title, note.style, note.blocks, options);
}

QCoro::Task<> NoteRepository::updateNote(QString id, NoteUpdate update) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) { core.applyUpdate(tx, id, update); });
}

QCoro::Task<> NoteRepository::toggleTaskBlock(QString noteId, QString blockId, bool checked) {
    return _core->write([=](NoteStoreCore& core, CrdtExecutor& tx) {
        const auto block = core.crdt().query(
            QStringLiteral("SELECT text FROM note_blocks WHERE id = ?1 AND note_id = ?2 AND is_deleted = 0"),
            {blockId, noteId});
        if (block.empty()) return;
        tx.execute(QStringLiteral("UPDATE note_blocks SET text = ?1 WHERE id = ?2 AND note_id = ?3"),
                   {NoteBlock::setTaskChecked(block.front().text(QStringLiteral("text")), checked), blockId,
                    noteId});

        const auto note =
            core.crdt().query(QStringLiteral("SELECT title FROM notes WHERE id = ?1"), {noteId});
        if (note.empty()) return;
        const QList<NoteBlock> blocks = core.loadBlocks(noteId);
        tx.execute(QStringLiteral("UPDATE notes SET preview = ?1, updated_at = ?2 WHERE id = ?3"),
                   {notePreview(blocks), core.nowMs(), noteId});
        core.writeFtsRow(tx, noteId, note.front().text(QStringLiteral("title")), blocks);
    });
}

QCoro::Task<> NoteRepository::setPinned(QString id, bool pinned) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET pinned = ?1 WHERE id = ?2"),
                   {qint64(pinned ? 1 : 0), id});
    });
}

QCoro::Task<> NoteRepository::setNoteOrder(QStringList ids) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        for (qsizetype i = 0; i < ids.size(); ++i) {
            tx.execute(QStringLiteral("UPDATE notes SET position = ?1 WHERE id = ?2"),
                       {noterows::kPositionStep * double(i + 1), ids.at(i)});
        }
    });
}

QCoro::Task<> NoteRepository::moveNote(QString id, QString notebookId, std::optional<QString> folderId) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET notebook_id = ?1, folder_id = ?2 WHERE id = ?3"),
                   {notebookId, treesql::textOrNull(folderId), id});
    });
}

QCoro::Task<> NoteRepository::clearAltGeneration(QString id) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(QStringLiteral("UPDATE notes SET alt_generation = NULL WHERE id = ?1"), {id});
    });
}

QCoro::Task<> NoteRepository::deleteNoteAudio(QString noteId) {
    return _core->write([=](NoteStoreCore&, CrdtExecutor& tx) {
        tx.execute(
            QStringLiteral("UPDATE notes SET audio_path = NULL, audio_duration_ms = NULL WHERE id = ?1"),
            {noteId});
    });
}

}  // namespace vellis
