#pragma once

#include "base/framework/Clock.h"
#include "base/sqlite/SqlValue.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/model/Folder.h"
#include "core/data/model/Note.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteSort.h"
#include "core/data/model/NoteStyle.h"
#include "core/data/model/Notebook.h"
#include "core/data/notes/NewNoteOptions.h"
#include "core/data/notes/NoteUpdate.h"
#include "replication/CrdtExecutor.h"
#include "replication/SqlCrdt.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vellis {

// What the repository classes (NoteRepository, NotebookRepository, TrashRepository,
// VersionRepository, NoteSearch, SyncHousekeeping) share: the open database with its one worker,
// the clock, the job helpers that put one whole operation on that worker, and the statements and
// row readers the operations are built from. Only the files of core/data/notes include it.
//
// Every operation is one job, so two operations never interleave, whichever class they belong
// to; every operation that writes runs in one replication-layer transaction, full-text rows
// included, so a failure leaves nothing half-written. Nothing is cached.
//
// Jobs receive the core and, when they write, the open transaction. Everything but the job
// helpers runs on the database thread only, inside the job of one operation. The building blocks
// are in NoteStoreCore.cpp (notes and blocks), NoteStoreCorePages.cpp (paged note lists) and
// NoteStoreCoreTree.cpp (notebooks, folders, purges and merges).
class NoteStoreCore {
public:
    // The database must outlive the core. The clock gives creation and update times and the
    // "now" that list times are computed against.
    NoteStoreCore(VellisDatabase& database, const Clock& clock);

    // --- Job helpers ---

    // A read-only job on the database thread: job(core).
    template <class Job>
    auto read(Job job) -> QCoro::Task<std::invoke_result_t<Job, NoteStoreCore&>> {
        return _database.run([this, job = std::move(job)](SqlCrdt&) mutable { return job(*this); });
    }

    // A job on the database thread whose statements all run in one replication-layer
    // transaction: job(core, tx).
    template <class Job>
    auto write(Job job) -> QCoro::Task<std::invoke_result_t<Job, NoteStoreCore&, CrdtExecutor&>> {
        return _database.run(
            [this, job = std::move(job)](SqlCrdt& crdt) mutable { return transact(crdt, job); });
    }

    // As write, for a write the replication layer does not announce (rows erased without
    // tombstones, full-text rows): after its commit the views, and only they, hear of `tables`.
    template <class Job>
    auto writeUnannounced(QStringList tables, Job job)
        -> QCoro::Task<std::invoke_result_t<Job, NoteStoreCore&, CrdtExecutor&>> {
        using Result = std::invoke_result_t<Job, NoteStoreCore&, CrdtExecutor&>;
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

    // A job on the database thread that opens its own transactions (crdt.transaction), one or
    // many: job(core, crdt).
    template <class Job>
    auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job, NoteStoreCore&, SqlCrdt&>> {
        return _database.run(
            [this, job = std::move(job)](SqlCrdt& crdt) mutable { return job(*this, crdt); });
    }

    SqlCrdt& crdt() { return _database.crdt(); }
    qint64 nowMs() const { return _clock.nowMs(); }
    QDateTime nowLocal() const { return _clock.nowLocal(); }

    // --- Notes and blocks (NoteStoreCore.cpp) ---

    // The whole note when live and not in the trash.
    std::optional<Note> loadNote(const QString& id);
    // The note's live blocks in position order.
    QList<NoteBlock> loadBlocks(const QString& noteId);
    // Notes in list form: "SELECT <list columns> FROM notes WHERE <where> ORDER BY <orderBy>".
    QList<Note> loadNoteList(const QString& where, const std::vector<SqlValue>& args, const QString& orderBy);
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

    // --- Paged note lists (NoteStoreCorePages.cpp) ---

    // A window of "SELECT <list columns> FROM notes WHERE <where>" in the order of a note list.
    QList<Note> loadNotePage(const QString& where, const std::vector<SqlValue>& args, NoteSort sort,
                             bool ascending, int offset, int limit);

    // --- Notebooks, folders, purges and merges (NoteStoreCoreTree.cpp) ---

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

private:
    template <class Job>
    auto transact(SqlCrdt& crdt, Job& job) -> std::invoke_result_t<Job, NoteStoreCore&, CrdtExecutor&> {
        using Result = std::invoke_result_t<Job, NoteStoreCore&, CrdtExecutor&>;
        if constexpr (std::is_void_v<Result>) {
            crdt.transaction([&](CrdtExecutor& tx) { job(*this, tx); });
        } else {
            std::optional<Result> result;
            crdt.transaction([&](CrdtExecutor& tx) { result.emplace(job(*this, tx)); });
            return std::move(*result);
        }
    }

    VellisDatabase& _database;
    const Clock& _clock;
};

}  // namespace vellis
