#pragma once

#include "base/framework/Clock.h"
#include "base/sqlite/SqlValue.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteSort.h"
#include "core/data/model/NoteStyle.h"
#include "core/data/model/NoteVersion.h"
#include "core/data/model/Notebook.h"
#include "core/data/notes/NewNoteOptions.h"
#include "core/data/notes/NoteUpdate.h"
#include "core/data/notes/TrashedFolder.h"
#include "core/text/MarkdownImport.h"
#include "replication/CrdtExecutor.h"
#include "replication/SqlCrdt.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vellis {

// The one gateway to notebooks, folders, notes, blocks and versions.
//
// Every operation is one job on the database thread, so two operations never interleave, and
// every operation that writes runs in one replication-layer transaction, full-text rows included,
// so a failure leaves nothing half-written. Nothing is cached; database errors reach the caller.
// A missing row is not an error: reads answer none, writes change nothing.
//
// The operations are spread over several files by area (NoteRepositoryNotes.cpp,
// NoteRepositoryPages.cpp, NoteRepositorySearch.cpp, NoteRepositoryVersions.cpp); the building
// blocks they share, which run on the database thread only, are in NoteRepositoryShared.cpp.
class NoteRepository : public ImportedNoteWriter {
public:
    // The database must outlive the repository. The clock gives creation and update times and
    // the "now" that list times are computed against.
    explicit NoteRepository(VellisDatabase& database, const Clock& clock = SystemClock::instance());

    // --- Notes (NoteRepositoryNotes.cpp) ---

    // The whole note when its row is live and not in the trash (its notebook and folder are not
    // tested); otherwise none.
    QCoro::Task<std::optional<Note>> getNote(QString id);
    // Every visible note in list form.
    QCoro::Task<QList<Note>> getAllNotes(bool ascending, NoteSort sort);
    // The notebook's live notes that are not in the trash and not in a trashed folder, in list form.
    QCoro::Task<QList<Note>> getNotesInNotebook(QString notebookId, bool ascending = false,
                                                NoteSort sort = NoteSort::dateCreated);
    // A window of getAllNotes and getNotesInNotebook: at most limit notes from position offset of
    // the same order. Notes with equal sort keys keep one order from page to page, so pages neither
    // repeat nor skip a note. A page near the top is read from an index in either direction, so it
    // costs the same in a small library and a large one.
    QCoro::Task<QList<Note>> getAllNotesPage(bool ascending, NoteSort sort, int offset, int limit);
    QCoro::Task<QList<Note>> getNotesInNotebookPage(QString notebookId, bool ascending, NoteSort sort,
                                                    int offset, int limit);
    // Read from an index alone, without a note row.
    QCoro::Task<int> getAllNotesCount();
    QCoro::Task<double> nextNotePosition();

    // Answers the new note's id.
    QCoro::Task<QString> createNote(QString notebookId, std::optional<QString> folderId, QString title,
                                    NoteStyle style, QList<NoteBlock> blocks, NewNoteOptions options = {});
    // Writes the given fields, keeps the others; a missing or trashed note is left alone.
    QCoro::Task<> updateNote(QString id, NoteUpdate update);
    QCoro::Task<> toggleTaskBlock(QString noteId, QString blockId, bool checked);
    QCoro::Task<> setPinned(QString id, bool pinned);
    // Positions 1000, 2000, … in list order.
    QCoro::Task<> setNoteOrder(QStringList ids);
    // No folder: the notebook's top level.
    QCoro::Task<> moveNote(QString id, QString notebookId, std::optional<QString> folderId);
    QCoro::Task<> clearAltGeneration(QString id);

    // Markdown import writes through here.
    QCoro::Task<QString> createImportedNote(ImportedNote note) override;

    // --- Search (NoteRepositorySearch.cpp) ---

    // Up to 100 visible notes holding every blank-separated piece of the query as a word prefix,
    // best match first. Any text is safe: it is matched as text, never read as query syntax.
    QCoro::Task<QList<Note>> search(QString query);

    // --- Versions (NoteRepositoryVersions.cpp) ---

    // Stores the note's state as a version unless it has no blocks or the newest version equals it.
    QCoro::Task<> snapshotNote(QString noteId);
    // Newest first.
    QCoro::Task<QList<NoteVersion>> getNoteVersions(QString noteId);
    // Stores the current state as a version, then writes the version's content into the note.
    // Only a version of that very note is restored.
    QCoro::Task<> restoreNoteVersion(QString noteId, QString versionId);
    QCoro::Task<> clearNoteVersions(QString noteId);

    // --- Notebooks, folders and the trash (NoteRepositoryNotebooks.cpp, NoteRepositoryFolders.cpp,
    // NoteRepositoryTrash.cpp) ---

    // The live notebooks outside the trash, each with the count of its listed notes.
    QCoro::Task<QList<Notebook>> getNotebooks(bool ascending = true, NoteSort sort = NoteSort::manual);
    // The name of the live notebook, in the trash or not.
    QCoro::Task<std::optional<QString>> getNotebookName(QString notebookId);
    // Answers the new notebook's id.
    QCoro::Task<QString> createNotebook(QString name);
    QCoro::Task<> renameNotebook(QString notebookId, QString name);
    // Sends the notebook row alone to the trash: its folders and notes stay as they are and are
    // hidden because the notebook is.
    QCoro::Task<> trashNotebook(QString notebookId);
    QCoro::Task<> restoreNotebook(QString notebookId);
    // Deletes the notebook, its folders and its notes for good, leaving tombstones.
    QCoro::Task<> deleteNotebook(QString notebookId);
    // Positions 1000, 2000, … in list order.
    QCoro::Task<> setNotebookOrder(QStringList notebookIds);
    // Answers the copy's id, or the given id when there is no such notebook.
    QCoro::Task<QString> duplicateNotebook(QString notebookId);
    // The notebook becomes a folder of the target (under parentFolderId, or at its top level) and
    // the emptied notebook goes to the trash. Throws FolderMoveError when the target is the
    // notebook itself.
    QCoro::Task<> moveNotebookIntoFolder(QString notebookId, QString targetNotebookId,
                                         std::optional<QString> parentFolderId);

    // The notebook's live folders outside the trash, by position.
    QCoro::Task<QList<Folder>> getFolders(QString notebookId);
    // Answers the new folder's id. No parent: the notebook's top level.
    QCoro::Task<QString> createFolder(QString notebookId, QString name,
                                      std::optional<QString> parentFolderId = std::nullopt);
    QCoro::Task<> renameFolder(QString folderId, QString name);
    // Moves the folder with everything below it to the notebook, under the parent (none: the top
    // level). Throws FolderMoveError when the parent is the folder itself or lies below it.
    QCoro::Task<> moveFolder(QString folderId, QString notebookId, std::optional<QString> parentFolderId);
    // Answers the new notebook's id, or the empty text when there is no such folder.
    QCoro::Task<QString> convertFolderToNotebook(QString folderId);
    // The folder and its sub-folders not already in the trash; those keep their earlier time.
    QCoro::Task<> trashFolder(QString folderId);
    // The folder and every folder below it leave the trash.
    QCoro::Task<> restoreFolder(QString folderId);
    // Deletes the folder, every folder below it and all their notes for good.
    QCoro::Task<> deleteFolderPermanently(QString folderId);

    QCoro::Task<> trashNote(QString noteId);
    QCoro::Task<> restoreNote(QString noteId);
    // Deletes the note with its blocks, versions and full-text row for good.
    QCoro::Task<> deleteNote(QString noteId);
    // The notes sent to the trash themselves, most recently trashed first, in list form.
    QCoro::Task<QList<Note>> getTrash();
    // Most recently trashed first, each with position 0.
    QCoro::Task<QList<Notebook>> getTrashedNotebooks();
    // The top-most trashed folders of notebooks outside the trash, most recently trashed first.
    QCoro::Task<QList<TrashedFolder>> getTrashedFolders();
    // Deletes for good everything in the trash, with every folder and note below a trashed folder.
    QCoro::Task<> emptyTrash();
    // Physically removes the tombstones older than 30 days, or older than the day pushedThrough
    // falls on when that is earlier. Answers how many rows went.
    QCoro::Task<int> vacuumTombstones(std::optional<QDateTime> pushedThrough = std::nullopt);

    // --- Sync, backup and housekeeping (NoteRepositorySync.cpp, NoteRepositoryHousekeeping.cpp) ---
    // Each first-sync strategy runs in one transaction: when it fails, nothing of it stays.

    // Merges every group of notebooks whose trimmed, lower-cased names match into one: the first
    // synced member when there is one, else the first member.
    QCoro::Task<> autoMergeOnSignIn(QStringList localNotebookIds);
    // Appends " (Synced)" to every synced notebook whose name a local notebook also has.
    QCoro::Task<> keepSyncedSeparate(QStringList localNotebookIds);
    // Sends each local notebook to the trash, where it can be restored.
    QCoro::Task<> discardLocalNotes(QStringList localNotebookIds);
    // Whether a live note, in the trash or not, lies in one of the notebooks.
    QCoro::Task<bool> hasNotesInNotebooks(QStringList notebookIds);
    // deleteNotebook on each, in order.
    QCoro::Task<> removeNotebooks(QStringList notebookIds);
    // Rewrites the full-text row of each live note and removes it for a tombstone or missing note.
    QCoro::Task<> rebuildFtsForNotes(QStringList noteIds);

    // Visible notes with a recording but no backup, newest first, in list form.
    QCoro::Task<QList<Note>> notesNeedingAudioBackup();
    QCoro::Task<> setAudioBackup(QString noteId, QString backupId, qint64 bytes);
    QCoro::Task<> clearAudioBackup(QString noteId);
    // Clears the note's recording; the caller deletes the file.
    QCoro::Task<> deleteNoteAudio(QString noteId);
    // True when the note row exists as a tombstone.
    QCoro::Task<bool> isNoteTombstoned(QString noteId);
    // Deletes this device's pending notes that hold no recording, backup or transcript. A note
    // that fails to go is left as it was and the others are still tried.
    QCoro::Task<> pruneDeadPendingNotes();
    // Creates the notebook "Notes" when no live notebook is outside the trash.
    QCoro::Task<> ensureSeeded();
    // Erases every note, folder and notebook without tombstones, then seeds "Notes".
    QCoro::Task<> resetToDefaultState();

private:
    // --- Shared building blocks of every NoteRepository*.cpp (NoteRepositoryShared.cpp) ---
    // Everything below runs on the database thread only, inside the job of one operation.

    // A read-only job on the database thread.
    template <class Job>
    auto read(Job job) -> QCoro::Task<std::invoke_result_t<Job>> {
        return _database.run([job = std::move(job)](SqlCrdt&) mutable { return job(); });
    }

    // A job on the database thread whose statements all run in one replication-layer transaction.
    template <class Job>
    auto write(Job job) -> QCoro::Task<std::invoke_result_t<Job, CrdtExecutor&>> {
        return _database.run([job = std::move(job)](SqlCrdt& crdt) mutable { return transact(crdt, job); });
    }

    // As write, for a write the replication layer does not announce (rows erased without
    // tombstones, full-text rows): after its commit the views, and only they, hear of `tables`.
    template <class Job>
    auto writeUnannounced(QStringList tables, Job job)
        -> QCoro::Task<std::invoke_result_t<Job, CrdtExecutor&>> {
        using Result = std::invoke_result_t<Job, CrdtExecutor&>;
        return _database.run([this, tables, job = std::move(job)](SqlCrdt& crdt) mutable -> Result {
            if constexpr (std::is_void_v<Result>) {
                transact(crdt, job);
                _database.announceToViews(tables);
            } else {
                Result result = transact(crdt, job);
                _database.announceToViews(tables);
                return result;
            }
        });
    }

    template <class Job>
    static auto transact(SqlCrdt& crdt, Job& job) -> std::invoke_result_t<Job, CrdtExecutor&> {
        using Result = std::invoke_result_t<Job, CrdtExecutor&>;
        if constexpr (std::is_void_v<Result>) {
            crdt.transaction([&](CrdtExecutor& tx) { job(tx); });
        } else {
            std::optional<Result> result;
            crdt.transaction([&](CrdtExecutor& tx) { result.emplace(job(tx)); });
            return std::move(*result);
        }
    }

    SqlCrdt& crdt() { return _database.crdt(); }
    qint64 nowMs() const { return _clock.nowMs(); }
    QDateTime nowLocal() const { return _clock.nowLocal(); }

    // The whole note when live and not in the trash.
    std::optional<Note> loadNote(const QString& id);
    // The note's live blocks in position order.
    QList<NoteBlock> loadBlocks(const QString& noteId);
    // Notes in list form: "SELECT <list columns> FROM notes WHERE <where> ORDER BY <orderBy>".
    QList<Note> loadNoteList(const QString& where, const std::vector<SqlValue>& args, const QString& orderBy);
    // A window of "SELECT <list columns> FROM notes WHERE <where>" in the order of a note list.
    QList<Note> loadNotePage(const QString& where, const std::vector<SqlValue>& args, NoteSort sort,
                             bool ascending, int offset, int limit);
    // The largest position among the table's live rows plus 1000, or 1000.
    double loadNextPosition(const QString& table);

    // Inserts the note row, its blocks and its full-text row; answers the id.
    QString insertNote(CrdtExecutor& tx, const QString& notebookId, const std::optional<QString>& folderId,
                       const QString& title, NoteStyle style, const QList<NoteBlock>& blocks,
                       const NewNoteOptions& options);
    // updateNote on the open transaction.
    void applyUpdate(CrdtExecutor& tx, const QString& id, const NoteUpdate& update);
    // snapshotNote on the open transaction.
    void storeSnapshot(CrdtExecutor& tx, const QString& noteId);
    // Replaces the note's full-text row (title and block texts). Nothing for a missing row.
    void writeFtsRow(CrdtExecutor& tx, const QString& noteId, const QString& title,
                     const QList<NoteBlock>& blocks);
    // Brings the stored blocks in line with the new list, touching only rows that differ.
    void diffBlocks(CrdtExecutor& tx, const QString& noteId, const QList<NoteBlock>& blocks);

    // --- Building blocks of the notebook, folder, trash and sync operations
    // (NoteRepositoryTree.cpp); database thread only ---

    QList<Notebook> loadNotebooks(const QString& where, const QString& orderBy, bool keepPosition);
    std::optional<QString> loadNotebookName(const QString& notebookId);
    // The notebook's live folders by position, with or without those in the trash.
    QList<Folder> loadFolders(const QString& notebookId, bool includeTrashed);
    // Every live folder of every notebook, in the trash or not, by position. After edits on two
    // devices a folder can sit in another notebook than its parent.
    QList<Folder> loadAllLiveFolders();
    std::optional<Folder> loadLiveFolder(const QString& folderId);
    // The live folder and the folders below it (over the folders in or out of the trash); empty
    // when there is no such folder.
    QStringList loadFolderSubtree(const QString& folderId, bool includeTrashed);
    QString insertNotebook(CrdtExecutor& tx, const QString& name);
    QString insertFolder(CrdtExecutor& tx, const QString& notebookId, const QString& name,
                         const std::optional<QString>& parentId);
    void setFoldersDeletedAt(CrdtExecutor& tx, const QStringList& folderIds, std::optional<qint64> deletedAt);
    void rehomeNotesInFolders(CrdtExecutor& tx, const QStringList& folderIds, const QString& notebookId);
    // Deletes the notes with their full-text rows, blocks and versions.
    void purgeNotes(CrdtExecutor& tx, const QStringList& noteIds);
    void deleteNotebookRows(CrdtExecutor& tx, const QString& notebookId);
    void mergeNotebookInto(CrdtExecutor& tx, const QString& sourceId, const QString& targetId);
    void suffixTitle(CrdtExecutor& tx, const QString& noteId, const QString& suffix);
    void seedIfEmpty(CrdtExecutor& tx);

    VellisDatabase& _database;
    const Clock& _clock;
};

}  // namespace vellis
