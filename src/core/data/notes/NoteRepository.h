#pragma once

#include "core/data/model/Note.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteSort.h"
#include "core/data/model/NoteStyle.h"
#include "core/data/notes/NewNoteOptions.h"
#include "core/data/notes/NoteUpdate.h"
#include "core/text/MarkdownImport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

class NoteStoreCore;

// Notes, their blocks and the note lists.
//
// Every operation is one job on the database thread, so no two operations of any of the note
// store's classes interleave, and every operation that writes runs in one replication-layer
// transaction, full-text rows included, so a failure leaves nothing half-written. Nothing is
// cached; database errors reach the caller. A missing row is not an error: reads answer none,
// writes change nothing.
class NoteRepository : public ImportedNoteWriter {
public:
    // Made by NoteRepositories, over the store's shared core.
    explicit NoteRepository(std::shared_ptr<NoteStoreCore> core);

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
    // Clears the note's recording; the caller deletes the file.
    QCoro::Task<> deleteNoteAudio(QString noteId);

    // Markdown import writes through here.
    QCoro::Task<QString> createImportedNote(ImportedNote note) override;

private:
    std::shared_ptr<NoteStoreCore> _core;
};

}  // namespace vellis
