#pragma once

#include "core/app/Clock.h"
#include "core/data/crdt/DbWorker.h"
#include "core/data/model/Note.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteSort.h"
#include "core/data/model/NoteStyle.h"
#include "core/data/model/NoteVersion.h"
#include "core/data/notes/NewNoteOptions.h"
#include "core/data/notes/NoteUpdate.h"
#include "core/text/MarkdownImport.h"
#include "replication/CrdtExecutor.h"
#include "replication/SqlCrdt.h"
#include "replication/SqlValue.h"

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
// NoteRepositorySearch.cpp, NoteRepositoryVersions.cpp); the building blocks they share, which
// run on the database thread only, are in NoteRepositoryShared.cpp.
class NoteRepository : public ImportedNoteWriter {
public:
    // The worker owns the thread the connection lives on; crdt is used only from that thread.
    // Both must outlive the repository.
    NoteRepository(DbWorker& worker, SqlCrdt& crdt, const Clock& clock = SystemClock::instance());

    // --- Notes (NoteRepositoryNotes.cpp) ---

    // The whole note when its row is live and not in the trash (its notebook and folder are not
    // tested); otherwise none.
    QCoro::Task<std::optional<Note>> getNote(QString id);
    // Every visible note in list form.
    QCoro::Task<QList<Note>> getAllNotes(bool ascending, NoteSort sort);
    // The notebook's live notes that are not in the trash and not in a trashed folder, in list form.
    QCoro::Task<QList<Note>> getNotesInNotebook(QString notebookId, bool ascending = false,
                                                NoteSort sort = NoteSort::dateCreated);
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

private:
    // --- Shared building blocks of every NoteRepository*.cpp (NoteRepositoryShared.cpp) ---
    // Everything below runs on the database thread only, inside the job of one operation.

    // A read-only job on the database thread.
    template <class Job>
    auto read(Job job) -> QCoro::Task<std::invoke_result_t<Job>> {
        return _worker.run(std::move(job));
    }

    // A job on the database thread whose statements all run in one replication-layer transaction.
    template <class Job>
    auto write(Job job) -> QCoro::Task<std::invoke_result_t<Job, CrdtExecutor&>> {
        using Result = std::invoke_result_t<Job, CrdtExecutor&>;
        return _worker.run([this, job = std::move(job)]() mutable -> Result {
            if constexpr (std::is_void_v<Result>) {
                _crdt.transaction([&](CrdtExecutor& tx) { job(tx); });
            } else {
                std::optional<Result> result;
                _crdt.transaction([&](CrdtExecutor& tx) { result.emplace(job(tx)); });
                return std::move(*result);
            }
        });
    }

    SqlCrdt& crdt() { return _crdt; }
    qint64 nowMs() const { return _clock.nowMs(); }
    QDateTime nowLocal() const { return _clock.nowLocal(); }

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

    DbWorker& _worker;
    SqlCrdt& _crdt;
    const Clock& _clock;
};

}  // namespace vellis
