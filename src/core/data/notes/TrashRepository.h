#pragma once

#include "core/data/model/Note.h"
#include "core/data/model/Notebook.h"
#include "core/data/notes/TrashedFolder.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

class NoteStoreCore;

// The trash at its three levels (note, folder with everything below it, notebook), what lies in
// it, and deleting for good, which leaves tombstones for sync to carry.
//
// Runs on the note store's one database worker like every class of the store (see
// NoteRepository): one job per operation, one transaction per write, database errors reach the
// caller, a missing row changes nothing.
class TrashRepository {
public:
    // Made by NoteRepositories, over the store's shared core.
    explicit TrashRepository(std::shared_ptr<NoteStoreCore> core);

    QCoro::Task<> trashNote(QString noteId);
    QCoro::Task<> restoreNote(QString noteId);
    // Deletes the note with its blocks, versions and full-text row for good.
    QCoro::Task<> deleteNote(QString noteId);

    // The folder and its sub-folders not already in the trash; those keep their earlier time.
    QCoro::Task<> trashFolder(QString folderId);
    // The folder and every folder below it leave the trash.
    QCoro::Task<> restoreFolder(QString folderId);
    // Deletes the folder, every folder below it and all their notes for good.
    QCoro::Task<> deleteFolderPermanently(QString folderId);

    // Sends the notebook row alone to the trash: its folders and notes stay as they are and are
    // hidden because the notebook is.
    QCoro::Task<> trashNotebook(QString notebookId);
    QCoro::Task<> restoreNotebook(QString notebookId);
    // Deletes the notebook, its folders and its notes for good, leaving tombstones.
    QCoro::Task<> deleteNotebook(QString notebookId);

    // The notes sent to the trash themselves, most recently trashed first, in list form.
    QCoro::Task<QList<Note>> getTrash();
    // Most recently trashed first, each with position 0.
    QCoro::Task<QList<Notebook>> getTrashedNotebooks();
    // The top-most trashed folders of notebooks outside the trash, most recently trashed first.
    QCoro::Task<QList<TrashedFolder>> getTrashedFolders();
    // Deletes for good everything in the trash, with every folder and note below a trashed folder.
    QCoro::Task<> emptyTrash();

private:
    std::shared_ptr<NoteStoreCore> _core;
};

}  // namespace vellis
